#pragma once
// Keeps distance-driven particle emission (trails of dust and sparks) the same on a scaled character:
// at creation each listed system's rate-over-distance multiplier is divided by the parent's local
// x scale, since the scaled character covers proportionally more ground per step.
#include <string_view>
#include <vector>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"

namespace engine {
class GameObject;
class ParticleSystem;
} // namespace engine

class ParticleScaler : public engine::Component {
public:
    engine::Handle<engine::GameObject> parentObject; // whose scale matters
    std::vector<engine::Handle<engine::ParticleSystem>> scaledParticles;

    static void Describe(engine::TypeBuilder<ParticleScaler>& t);
    std::string_view TypeName() const override { return "ParticleScaler"; }

protected:
    void OnCreate() override;
};
