#pragma once
// What ray casts, line casts and sphere casts report, and whether they see triggers.
#include <cstdint>

#include "math/Types.h"
#include "physics/ColliderId.h"

namespace engine {

enum class QueryTriggers : uint8_t { Ignore, Collide };

struct RayHit {
    ColliderId collider;
    // World point on the collider's surface where the ray or sphere touches it.
    Vec3 point{0.0f};
    // Unit surface normal at point, facing the caster.
    Vec3 normal{0.0f};
    // Distance travelled from the origin along the normalised direction, units.
    float distance = 0.0f;
};

} // namespace engine
