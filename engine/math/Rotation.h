#pragma once
// Rotations as unit quaternions, in the game's convention: x right, y up, +z forward. A positive
// angle about +y turns +z toward +x (clockwise seen from above), a positive angle about +x turns +z
// toward -y (pitch down), a positive angle about +z turns +x toward +y. These are exactly what
// `Quat * Vec3` does, so rotating a vector needs nothing from here.
//
// Euler angles are degrees (pitch x, yaw y, roll z) applied roll first, then pitch, then yaw:
// Euler(e) == AngleAxis(e.y, up) * AngleAxis(e.x, right) * AngleAxis(e.z, forward).
#include "math/Types.h"

namespace engine {

struct Rotation {
    static Quat Identity() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

    static Quat Euler(Vec3 degrees);
    static Quat Euler(float x, float y, float z) { return Euler(Vec3(x, y, z)); }
    // Euler angles of q with each component in [0, 360). At pitch +/-90 the roll is reported as 0 and
    // the yaw carries the whole turn about the vertical.
    static Vec3 ToEuler(Quat q);

    // Rotation of `degrees` about axis (any length; a zero axis gives identity).
    static Quat AngleAxis(float degrees, Vec3 axis);

    // The rotation whose forward is `forward` and whose up is as close to `up` as it can be. A zero
    // forward gives identity. When forward is parallel to up (or up is zero) the shortest turn from
    // +z to forward is used, so looking straight down is a pitch of +90 with no yaw.
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3(0.0f, 1.0f, 0.0f));

    // The shortest rotation turning direction `from` onto direction `to` (identity if either is zero).
    static Quat FromToRotation(Vec3 from, Vec3 to);

    // Shortest-path spherical interpolation; t clamped to [0, 1].
    static Quat Slerp(Quat a, Quat b, float t);
    static Quat SlerpUnclamped(Quat a, Quat b, float t);

    // The angle between two orientations in degrees, in [0, 180].
    static float Angle(Quat a, Quat b);

    // Turns from toward to by at most maxDegrees, landing exactly on to when it is within reach.
    static Quat RotateTowards(Quat from, Quat to, float maxDegrees);

    static Quat Inverse(Quat q);

    // The rotated axes: Forward(q) == q * +z, Right(q) == q * +x, Up(q) == q * +y.
    static Vec3 Forward(Quat q);
    static Vec3 Right(Quat q);
    static Vec3 Up(Quat q);
};

} // namespace engine
