#pragma once
// Scalar and vector helpers used throughout the game: clamping, interpolation, rounding, angles in
// degrees, spring smoothing. Angles are degrees unless a name says otherwise.
#include <cstdint>
#include <limits>

#include "math/Types.h"

namespace engine {

struct MathUtil {
    static constexpr float Pi = 3.14159265358979323846f;
    static constexpr float Deg2Rad = Pi / 180.0f;
    static constexpr float Rad2Deg = 180.0f / Pi;
    // The smallest positive float: `x > Epsilon` reads as "strictly positive".
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    static float Clamp(float value, float min, float max);
    static int32_t Clamp(int32_t value, int32_t min, int32_t max);
    static float Clamp01(float value);

    // t is clamped to [0, 1].
    static float Lerp(float a, float b, float t);
    static float LerpUnclamped(float a, float b, float t);
    // Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
    static float InverseLerp(float a, float b, float value);

    // Halves round to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). The integer forms
    // saturate at the int32 range and give 0 for NaN.
    static float Round(float value);
    static int32_t RoundToInt(float value);
    static int32_t FloorToInt(float value);
    static int32_t CeilToInt(float value);
    // 1 for zero and positive values, -1 for negative ones.
    static float Sign(float value);
    // Equal within a relative tolerance of 1e-6 (with a tiny absolute floor).
    static bool Approximately(float a, float b);

    // Steps current toward target by at most maxDelta, never past it. A negative maxDelta moves away.
    static float MoveTowards(float current, float target, float maxDelta);
    static Vec2 MoveTowards(Vec2 current, Vec2 target, float maxDistanceDelta);
    static Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistanceDelta);
    // As MoveTowards, but the short way round the circle.
    static float MoveTowardsAngle(float current, float target, float maxDelta);
    // Shortest signed difference target - current, in (-180, 180].
    static float DeltaAngle(float current, float target);
    // Interpolates the short way round; t clamped to [0, 1]. The result is not wrapped.
    static float LerpAngle(float a, float b, float t);

    // t wrapped into [0, length); 0 when length <= 0.
    static float Repeat(float t, float length);
    // t bounced back and forth between 0 and length.
    static float PingPong(float t, float length);
    // Eases from `from` to `to` with a smooth start and end; t clamped to [0, 1].
    static float SmoothStep(float from, float to, float t);

    // Critically damped spring toward target. velocity is the caller's state (units per second),
    // smoothTime the rough time to arrive (seconds, at least 1e-4), maxSpeed caps the speed (units
    // per second, Infinity for no cap), deltaTime the step (seconds; <= 0 leaves everything as is).
    // Never overshoots the target.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                            float deltaTime);
    static Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed,
                           float deltaTime);

    // Vectors. t clamped to [0, 1].
    static Vec2 Lerp(Vec2 a, Vec2 b, float t);
    static Vec3 Lerp(Vec3 a, Vec3 b, float t);
    static float Distance(Vec2 a, Vec2 b);
    static float Distance(Vec3 a, Vec3 b);
    static float Magnitude(Vec2 v);
    static float Magnitude(Vec3 v);
    static float SqrMagnitude(Vec2 v);
    static float SqrMagnitude(Vec3 v);
    // Unit length, or zero for vectors shorter than 1e-5.
    static Vec2 Normalized(Vec2 v);
    static Vec3 Normalized(Vec3 v);
    // v shortened to maxLength when longer.
    static Vec2 ClampMagnitude(Vec2 v, float maxLength);
    static Vec3 ClampMagnitude(Vec3 v, float maxLength);
    // v with its component along planeNormal removed (v itself when the normal is zero).
    static Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal);

    // Unsigned angle in [0, 180]; 0 when either vector is (nearly) zero.
    static float Angle(Vec2 from, Vec2 to);
    static float Angle(Vec3 from, Vec3 to);
    // Positive counterclockwise (x right, y up).
    static float SignedAngle(Vec2 from, Vec2 to);
    // Positive when turning from -> to is a positive rotation about axis, i.e. the same sense as
    // Rotation::AngleAxis (about +y, +z toward +x is positive).
    static float SignedAngle(Vec3 from, Vec3 to, Vec3 axis);
};

} // namespace engine
