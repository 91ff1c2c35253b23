/*
 * Keeps the normal at unit length, so a dot product plus the stored offset is a signed distance,
 * which the side test, projection and ray cast all build on.
 */
#include "math/Plane.h"

#include <cmath>

#include "math/MathUtil.h"

namespace engine {

// normal_ is declared first, so the offset uses the normalised vector: normal (0, 2, 0) through
// (0, 3, 0) stores -3, not -6.
Plane::Plane(Vec3 normal, Vec3 point)
    : normal_(MathUtil::Normalized(normal)), distance_(-glm::dot(normal_, point)) {}

Plane::Plane(Vec3 normal, float distance) : normal_(MathUtil::Normalized(normal)), distance_(distance) {}

Plane::Plane(Vec3 a, Vec3 b, Vec3 c) : Plane(glm::cross(b - a, c - a), a) {}

float Plane::GetDistanceToPoint(Vec3 point) const { return glm::dot(normal_, point) + distance_; }

bool Plane::GetSide(Vec3 point) const { return GetDistanceToPoint(point) > 0.0f; }

Vec3 Plane::ClosestPointOnPlane(Vec3 point) const { return point - normal_ * GetDistanceToPoint(point); }

bool Plane::Raycast(Vec3 origin, Vec3 direction, float& enter) const {
    const Vec3 unit = MathUtil::Normalized(direction);
    const float approach = glm::dot(unit, normal_);
    if (std::fabs(approach) < 1e-6f) {
        enter = 0.0f;
        return false;
    }
    // From 5 above the plane, looking straight down: -5 / -1 = 5.
    enter = -GetDistanceToPoint(origin) / approach;
    return enter > 0.0f;
}

void Plane::Flip() {
    normal_ = -normal_;
    distance_ = -distance_;
}

Plane Plane::Flipped() const {
    Plane flipped = *this;
    flipped.Flip();
    return flipped;
}

} // namespace engine
