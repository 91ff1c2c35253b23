#pragma once
// A hit reported by the Physics queries: the collider component rather than its world handle.
#include "math/Types.h"

namespace engine {

class Collider;

struct RaycastHit {
    // Valid for the rest of the frame at least; check IsAlive() after destroying things.
    Collider* collider = nullptr;
    // World point on the collider's surface where the ray or sphere touches it.
    Vec3 point{0.0f};
    // Unit surface normal at point, facing the caster.
    Vec3 normal{0.0f};
    // Distance travelled from the origin along the normalised direction, units.
    float distance = 0.0f;
};

} // namespace engine
