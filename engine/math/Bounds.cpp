/*
 * Implements the box queries on the two corners derived from centre and extents, treating each
 * axis separately. Both Encapsulate overloads rebuild the box through SetMinMax.
 */
#include "math/Bounds.h"

namespace engine {

void Bounds::SetMinMax(Vec3 min, Vec3 max) {
    // For example, min 2 and max 6 on an axis give extents 2 and centre 4.
    extents_ = (max - min) * 0.5f;
    center_ = min + extents_;
}

bool Bounds::Contains(Vec3 point) const {
    const Vec3 min = Min();
    const Vec3 max = Max();
    return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y && point.z >= min.z &&
           point.z <= max.z;
}

Vec3 Bounds::ClosestPoint(Vec3 point) const { return glm::clamp(point, Min(), Max()); }

float Bounds::SqrDistance(Vec3 point) const {
    const Vec3 offset = point - ClosestPoint(point);
    return glm::dot(offset, offset);
}

bool Bounds::Intersects(const Bounds& other) const {
    const Vec3 min = Min();
    const Vec3 max = Max();
    const Vec3 otherMin = other.Min();
    const Vec3 otherMax = other.Max();
    return min.x <= otherMax.x && max.x >= otherMin.x && min.y <= otherMax.y && max.y >= otherMin.y &&
           min.z <= otherMax.z && max.z >= otherMin.z;
}

// A default box is the single point at the origin, so growing one keeps the origin inside; start
// from a first point instead.
void Bounds::Encapsulate(Vec3 point) { SetMinMax(glm::min(Min(), point), glm::max(Max(), point)); }

void Bounds::Encapsulate(const Bounds& other) {
    SetMinMax(glm::min(Min(), other.Min()), glm::max(Max(), other.Max()));
}

} // namespace engine
