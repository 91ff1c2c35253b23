#pragma once
// An infinite plane: the points p with dot(normal, p) + distance == 0, normal of unit length.
#include "math/Types.h"

namespace engine {

class Plane {
public:
    Plane() = default;
    // normal need not be unit length; a zero normal gives a degenerate plane (every distance 0).
    Plane(Vec3 normal, Vec3 point);
    Plane(Vec3 normal, float distance);
    // Normal cross(b - a, c - a): seen from the side the normal faces, a, b, c turn clockwise in
    // the game's axes (forward then right, seen from above, gives an upward normal).
    Plane(Vec3 a, Vec3 b, Vec3 c);

    Vec3 Normal() const { return normal_; }
    // Signed distance from the plane to the origin, measured against the normal.
    float Distance() const { return distance_; }

    // Signed: positive on the side the normal faces.
    float GetDistanceToPoint(Vec3 point) const;
    // True only strictly on the normal side; a point on the plane is on neither.
    bool GetSide(Vec3 point) const;
    Vec3 ClosestPointOnPlane(Vec3 point) const;
    // Casts a ray (direction of any non-zero length). enter is the distance along the ray to the
    // plane, negative when the plane is behind, 0 when the ray is parallel. Returns true when the
    // plane is hit in front of the origin.
    bool Raycast(Vec3 origin, Vec3 direction, float& enter) const;
    // Turns the plane to face the other way (the same points, opposite side positive).
    void Flip();
    Plane Flipped() const;

    bool operator==(const Plane&) const = default;

private:
    Vec3 normal_{0.0f, 1.0f, 0.0f};
    float distance_ = 0.0f;
};

} // namespace engine
