#pragma once
// Footstep dust and sounds, called from a character's animation key frames. Sounds alternate between
// the two clips of `footFall`, starting with the first, whatever foot types are passed. It takes the
// clip event "PlayFootEffect" with the foot type as its int.
#include <cstdint>
#include <string_view>
#include <vector>

#include "animation/AnimationEventReceiver.h"
#include "content/ContentRefs.h"
#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"

namespace engine {
class ParticleSystem;
}

class FootFallEffect : public engine::Component, public engine::AnimationEventReceiver {
public:
    static constexpr float kStepVolume = 0.35f;

    std::vector<engine::Handle<engine::ParticleSystem>> footParticles; // one per foot type
    std::vector<engine::SoundRef> footFall;                            // exactly two clips to sound
    bool foot1 = true;

    static void Describe(engine::TypeBuilder<FootFallEffect>& t);
    std::string_view TypeName() const override { return "FootFallEffect"; }

    void PlayFootEffect(int32_t footType);
    bool OnAnimationEvent(const engine::AnimEventDef& event) override;
};
