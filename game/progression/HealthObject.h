#pragma once
// A health pickup: moves like an experience orb (resting until the room is cleared, then flying to
// the player) and restores healthValue on collection. Instances are pooled.
#include <cstdint>
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "math/Curve.h"
#include "progression/DropFlight.h"

namespace engine {
class Collider;
class Transform;
} // namespace engine

class HealthObject : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<HealthObject>& t);
    std::string_view TypeName() const override { return "HealthObject"; }

    static constexpr const char* kPrefabPath = "Prefabs/SinglePlayer/HealthObj";

    engine::Curve interpCurve = engine::Curve::Linear(0, 0, 1, 1); // tunable, [0, 1] -> [0, 1]
    DropFlight flight; // destTransform, startPos and the timing
    int32_t healthValue = 25;

    // Places one pickup at `source` restoring `value` health; nullptr without the template.
    static HealthObject* Spawn(const engine::Transform* source, const engine::Transform* dest, int32_t value);
    // Heals the local player, plays the effect, returns the pickup to its pool.
    void End();

protected:
    void OnFrame() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    bool collected_ = false;
};
