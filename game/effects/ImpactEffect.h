#pragma once
// An effect instance (impact, pick-up burst): plays its particle systems and its sound each time it
// is enabled, then goes back to its pool (or is destroyed) after `after` seconds. It can follow a
// player while that player lives.
#include <string_view>
#include <vector>

#include "content/ContentRefs.h"
#include "content/TypeBuilder.h"
#include "core/Handle.h"
#include "effects/DestroyAfter.h"

namespace engine {
class GameObject;
class ParticleSystem;
} // namespace engine

class ImpactEffect : public DestroyAfter {
public:
    engine::SoundRef impactSound;  // once per activation
    float impactVolume = 1.0f;     // [0, 1]
    bool parentToPlayer = false;   // follow `parent` (tunable)
    // The player to follow (a character object); cleared at the end of each use.
    engine::Handle<engine::GameObject> parent;
    bool muted = false;            // suppresses the sound of this activation
    bool playingParticles = false;

    static void Describe(engine::TypeBuilder<ImpactEffect>& t);
    std::string_view TypeName() const override { return "ImpactEffect"; }
    ImpactEffect() { particleSystems.reserve(4); } // pooled instances are made before play

    void PreDestroy() override;
    // Every particle system of the object and its children, inactive ones included; gathered once.
    const std::vector<engine::ParticleSystem*>& ParticleSystems();

protected:
    void OnEnable() override;
    void OnLateFrame() override;

private:
    engine::Sequence SoundNextFrame();
    std::vector<engine::ParticleSystem*> particleSystems;
    bool gathered_ = false;
};
