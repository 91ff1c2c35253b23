#pragma once
// Everything PhysicsWorld::Create needs to make a collider.
#include <cstdint>

#include "math/Types.h"
#include "physics/ColliderShape.h"

namespace engine {

struct ColliderDesc {
    ColliderShape shape;
    // Triggers are reported in trigger events and skipped by queries that ignore triggers.
    bool isTrigger = false;
    // Collision layer, [0, 31].
    int layer = 0;
    // Opaque token of whoever owns the collider (the glue layer maps it back to its component). The
    // world only hands it back, also in trigger exits of colliders destroyed since.
    uint64_t owner = 0;
    // A collider created disabled stays out of queries and triggers until SetEnabled(id, true).
    bool enabled = true;
    // Initial pose of the object (see PhysicsWorld::SetPose).
    Vec3 position{0.0f};
    Quat rotation = glm::identity<Quat>();
    Vec3 scale{1.0f};
};

} // namespace engine
