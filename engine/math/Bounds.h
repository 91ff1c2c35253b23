#pragma once
// An axis-aligned box stored as centre and extents (half the size), in world units.
#include "math/Types.h"

namespace engine {

class Bounds {
public:
    Bounds() = default;
    Bounds(Vec3 center, Vec3 size) : center_(center), extents_(size * 0.5f) {}

    Vec3 Center() const { return center_; }
    Vec3 Size() const { return extents_ * 2.0f; }
    Vec3 Extents() const { return extents_; }
    Vec3 Min() const { return center_ - extents_; }
    Vec3 Max() const { return center_ + extents_; }

    void SetCenter(Vec3 center) { center_ = center; }
    void SetSize(Vec3 size) { extents_ = size * 0.5f; }
    void SetExtents(Vec3 extents) { extents_ = extents; }
    void SetMinMax(Vec3 min, Vec3 max);

    // Points on the faces count as inside.
    bool Contains(Vec3 point) const;
    // The point of the box nearest to point (point itself when inside).
    Vec3 ClosestPoint(Vec3 point) const;
    // Squared distance from point to the box; 0 inside.
    float SqrDistance(Vec3 point) const;
    // True when the boxes overlap or touch.
    bool Intersects(const Bounds& other) const;

    // Grows the box just enough to include point / other.
    void Encapsulate(Vec3 point);
    void Encapsulate(const Bounds& other);
    // Grows the size by amount on each axis (half of it on each side); negative shrinks.
    void Expand(float amount) { extents_ += Vec3(amount * 0.5f); }
    void Expand(Vec3 amount) { extents_ += amount * 0.5f; }

    bool operator==(const Bounds&) const = default;

private:
    Vec3 center_{0.0f};
    Vec3 extents_{0.0f};
};

} // namespace engine
