#pragma once
// Closed-form ray tests against the solid primitives colliders are made of. The ray is origin +
// t * direction with a unit direction and t in [0, maxDistance]. A ray that starts inside or on the
// surface of the solid does not hit it (a ray leaving a solid is not stopped by it).
#include <optional>

#include "math/Types.h"

namespace engine {

struct RayEntry {
    float distance = 0; // t of the entry point, units
    Vec3 normal{0.0f};  // outward unit normal of the surface there
};

std::optional<RayEntry> RaySphere(Vec3 origin, Vec3 direction, float maxDistance, Vec3 centre, float radius);
// The box is centred at `centre`, turned by `rotation`, with half extents `half` (each >= 0).
std::optional<RayEntry> RayBox(Vec3 origin, Vec3 direction, float maxDistance, Vec3 centre, Quat rotation, Vec3 half);
// The capsule is every point within radius of the segment [a, b].
std::optional<RayEntry> RayCapsule(Vec3 origin, Vec3 direction, float maxDistance, Vec3 a, Vec3 b, float radius);

} // namespace engine
