#pragma once
// An experience orb. Dropped by a dying enemy, it rests where it fell until the room is cleared
// (goToPlayer), waits a moment, flies to the player along interpCurve and is collected on arrival,
// crediting one point. Touching it collects it at once. Instances are pooled.
#include <cstdint>
#include <string_view>
#include <vector>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "core/Sequence.h"
#include "math/Curve.h"
#include "progression/DropFlight.h"

namespace engine {
class Collider;
class Transform;
} // namespace engine

class XpObject : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<XpObject>& t);
    std::string_view TypeName() const override { return "XpObject"; }

    static constexpr const char* kPrefabPath = "Prefabs/SinglePlayer/XpObj";
    static constexpr float kWaitForXPLimit = 3.0f; // game seconds

    // Flight factor by normalised flight time, both [0, 1] (tunable).
    engine::Curve interpCurve = engine::Curve::Linear(0, 0, 1, 1);
    DropFlight flight; // destTransform, startPos and the timing
    int32_t xpValue = 1;

    // True while placed orbs and pickups fly to their target (set by the room when cleared).
    static inline bool goToPlayer = false;
    // Orbs placed and not yet collected.
    static std::vector<engine::Handle<XpObject>>& allXP();

    // Places one orb near `source` worth `value` points, flying to `dest` once goToPlayer is set.
    // nullptr when the template cannot be had.
    static XpObject* Spawn(const engine::Transform* source, const engine::Transform* dest, int32_t value);
    // Ends when every placed orb has been collected or after kWaitForXPLimit seconds.
    static engine::Sequence WaitForXP();
    // Collects the orb: credits its points, plays the effect, returns it to the pool.
    void End();

protected:
    void OnFrame() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    bool collected_ = false; // End ran for this use; cleared by Spawn
};
