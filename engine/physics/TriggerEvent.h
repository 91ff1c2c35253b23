#pragma once
// One change (or continuation) of contact between a trigger and another collider, produced by
// PhysicsWorld::Step.
#include <cstdint>

#include "physics/ColliderId.h"

namespace engine {

enum class TriggerPhase : uint8_t { Enter, Stay, Exit };

struct TriggerEvent {
    // The two colliders, a with the lower slot index. In an Exit either may already be destroyed, so
    // the owners are carried here rather than looked up.
    ColliderId a;
    ColliderId b;
    uint64_t ownerA = 0;
    uint64_t ownerB = 0;
    TriggerPhase phase = TriggerPhase::Enter;
};

} // namespace engine
