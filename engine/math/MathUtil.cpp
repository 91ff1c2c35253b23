/*
 * Stateless scalar, angle and vector helpers; SmoothDamp alone carries state between calls, in the
 * caller's velocity. Angles are in degrees and wrap through DeltaAngle, which rests on Repeat.
 * Rounding to integers ends in a saturating cast, and the vector functions share Magnitude and a
 * common threshold for near-zero lengths.
 */
#include "math/MathUtil.h"

#include <cmath>

namespace engine {

namespace {

// Vectors shorter than this are treated as zero by Normalized and Angle (units).
constexpr float kMinLength = 1e-5f;
constexpr float kMinSqrLength = kMinLength * kMinLength;

// float -> int32 without the undefined behaviour of an out-of-range cast.
int32_t SaturateToInt(float value) {
    // NaN would fail both range tests below and reach the cast.
    if (std::isnan(value)) return 0;
    // The literal rounds to 2147483648 as a float. The next float down is 2147483520, which fits,
    // so the cast only sees values in range.
    if (value >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

float Cross2(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

} // namespace

float MathUtil::Clamp(float value, float min, float max) {
    // A NaN value fails both tests and is returned as it is, which also holds for Clamp01.
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

int32_t MathUtil::Clamp(int32_t value, int32_t min, int32_t max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

float MathUtil::Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

float MathUtil::Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

float MathUtil::LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

float MathUtil::InverseLerp(float a, float b, float value) {
    // Avoids dividing by zero. A reversed range works: a = 10, b = 0, value = 2.5 gives -7.5 / -10
    // = 0.75.
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float MathUtil::Round(float value) {
    if (!std::isfinite(value)) return value;
    // Done by hand rather than through the floating-point environment so that the result does not
    // depend on the current rounding mode. value - floor(value) is exact for floats.
    const float lower = std::floor(value);
    const float fraction = value - lower;
    if (fraction > 0.5f) return lower + 1.0f;
    if (fraction < 0.5f) return lower;
    // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    return std::fmod(lower, 2.0f) == 0.0f ? lower : lower + 1.0f;
}

int32_t MathUtil::RoundToInt(float value) { return SaturateToInt(Round(value)); }

int32_t MathUtil::FloorToInt(float value) { return SaturateToInt(std::floor(value)); }

int32_t MathUtil::CeilToInt(float value) { return SaturateToInt(std::ceil(value)); }

// Zero counts as positive, so the result is never 0.
float MathUtil::Sign(float value) { return value >= 0.0f ? 1.0f : -1.0f; }

bool MathUtil::Approximately(float a, float b) {
    const float scale = std::fmax(std::fabs(a), std::fabs(b));
    // The tolerance is relative, with a floor for values near zero: around 1000 it is about 0.001.
    // Two equal infinities compare false because their difference is NaN.
    return std::fabs(b - a) < std::fmax(1e-6f * scale, Epsilon * 8.0f);
}

float MathUtil::MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

Vec2 MathUtil::MoveTowards(Vec2 current, Vec2 target, float maxDistanceDelta) {
    const Vec2 delta = target - current;
    const float distance = Magnitude(delta);
    // The zero test matters when maxDistanceDelta is negative: the first test then fails and the
    // division below would be by zero.
    if (distance <= maxDistanceDelta || distance == 0.0f) return target;
    return current + delta * (maxDistanceDelta / distance);
}

Vec3 MathUtil::MoveTowards(Vec3 current, Vec3 target, float maxDistanceDelta) {
    const Vec3 delta = target - current;
    const float distance = Magnitude(delta);
    if (distance <= maxDistanceDelta || distance == 0.0f) return target;
    return current + delta * (maxDistanceDelta / distance);
}

float MathUtil::MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    if (std::fabs(delta) <= maxDelta) return target;
    // The result is not wrapped: 350 towards 10 with maxDelta 15 gives 365, and the next call
    // returns 10 itself.
    return MoveTowards(current, current + delta, maxDelta);
}

float MathUtil::DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    // Maps [0, 360) to (-180, 180], the shorter way round: from 350 to 10 is 20, from 10 to 350 is
    // -20, and a half turn stays +180.
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float MathUtil::LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MathUtil::Repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    // floor, unlike truncation, wraps negatives upwards: t = -1 with length 5 gives 4.
    const float wrapped = t - std::floor(t / length) * length;
    // Rounding can land exactly on length (or a hair below zero); both mean the start of the cycle.
    if (wrapped >= length || wrapped < 0.0f) return 0.0f;
    return wrapped;
}

float MathUtil::PingPong(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    const float wrapped = Repeat(t, length * 2.0f);
    // Folds the second half of the double-length cycle back: t = 7 with length 5 gives 5 - 2 = 3.
    return length - std::fabs(wrapped - length);
}

float MathUtil::SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // The cubic has zero slope at 0 and 1, so the value starts and stops gently.
    t = t * t * (3.0f - 2.0f * t);
    return from + (to - from) * t;
}

// The spring is the usual closed-form approximation of a critically damped oscillator: omega is
// its natural frequency and the polynomial approximates exp(-omega * dt) well for the steps a game
// takes.
namespace {
float SpringDecay(float omega, float deltaTime) {
    const float x = omega * deltaTime;
    // For x >= 0 this stays within (0, 1], so a very long step shrinks the remaining distance
    // instead of making it blow up.
    return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}
} // namespace

float MathUtil::SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                           float deltaTime) {
    // A zero, negative or NaN step leaves velocity untouched, so a pause does not disturb the
    // motion.
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = std::fmax(1e-4f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float decay = SpringDecay(omega, deltaTime);

    const float goal = target;
    // Limits speed by pulling the target closer. From 0 to 100 with maxSpeed 10 and smoothTime
    // 0.5, maxChange is 5 and the spring aims at 5; goal keeps the real destination for the
    // overshoot test.
    const float maxChange = std::fmax(0.0f, maxSpeed) * smoothTime;
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;

    // temp needs the old velocity, so it comes before the update. From rest at 0 towards 1 with
    // smoothTime 1 and deltaTime 0.1, decay is about 0.819, velocity becomes about 0.328 and
    // output about 0.017.
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;

    // Equal answers mean the output has passed the goal in the direction of travel; stopping there
    // prevents oscillation.
    if ((goal - current > 0.0f) == (output > goal)) {
        output = goal;
        velocity = 0.0f;
    }
    return output;
}

Vec3 MathUtil::SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed,
                          float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = std::fmax(1e-4f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float decay = SpringDecay(omega, deltaTime);

    const Vec3 goal = target;
    const float maxChange = std::fmax(0.0f, maxSpeed) * smoothTime;
    // Limits the length rather than each axis, so the capped offset still points straight at the
    // goal.
    const Vec3 change = ClampMagnitude(current - target, maxChange);
    target = current - change;

    const Vec3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    Vec3 output = target + (change + temp) * decay;

    // A positive dot means the output lies beyond the goal along the line from current; sideways
    // drift alone does not trigger the stop.
    if (glm::dot(goal - current, output - goal) > 0.0f) {
        output = goal;
        velocity = Vec3(0.0f);
    }
    return output;
}

Vec2 MathUtil::Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * Clamp01(t); }

Vec3 MathUtil::Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }

float MathUtil::Distance(Vec2 a, Vec2 b) { return Magnitude(b - a); }

float MathUtil::Distance(Vec3 a, Vec3 b) { return Magnitude(b - a); }

float MathUtil::Magnitude(Vec2 v) { return std::sqrt(SqrMagnitude(v)); }

float MathUtil::Magnitude(Vec3 v) { return std::sqrt(SqrMagnitude(v)); }

float MathUtil::SqrMagnitude(Vec2 v) { return glm::dot(v, v); }

float MathUtil::SqrMagnitude(Vec3 v) { return glm::dot(v, v); }

Vec2 MathUtil::Normalized(Vec2 v) {
    const float length = Magnitude(v);
    // Callers must allow for a zero result: very short vectors have no usable direction and are
    // not scaled to unit length.
    return length > kMinLength ? v / length : Vec2(0.0f);
}

Vec3 MathUtil::Normalized(Vec3 v) {
    const float length = Magnitude(v);
    return length > kMinLength ? v / length : Vec3(0.0f);
}

Vec2 MathUtil::ClampMagnitude(Vec2 v, float maxLength) {
    const float sqrLength = SqrMagnitude(v);
    // A zero vector leaves here, which keeps the square root below from being a zero divisor. When
    // shortened, (3, 4) with maxLength 2 scales by 0.4 to (1.2, 1.6).
    if (sqrLength <= maxLength * maxLength) return v;
    return v * (std::fmax(0.0f, maxLength) / std::sqrt(sqrLength));
}

Vec3 MathUtil::ClampMagnitude(Vec3 v, float maxLength) {
    const float sqrLength = SqrMagnitude(v);
    if (sqrLength <= maxLength * maxLength) return v;
    return v * (std::fmax(0.0f, maxLength) / std::sqrt(sqrLength));
}

Vec3 MathUtil::ProjectOnPlane(Vec3 v, Vec3 planeNormal) {
    const float sqrLength = SqrMagnitude(planeNormal);
    if (sqrLength < kMinSqrLength) return v;
    // Dividing by the squared length lets the normal have any length: (1, 2, 0) with normal (0, 2,
    // 0) gives (1, 0, 0).
    return v - planeNormal * (glm::dot(v, planeNormal) / sqrLength);
}

// atan2 of |cross| and dot keeps precision at small angles, where acos of the dot does not.
float MathUtil::Angle(Vec2 from, Vec2 to) {
    if (SqrMagnitude(from) < kMinSqrLength || SqrMagnitude(to) < kMinSqrLength) return 0.0f;
    // Both arguments scale with the input lengths, so nothing needs normalising. The result runs
    // from 0 to 180.
    return std::atan2(std::fabs(Cross2(from, to)), glm::dot(from, to)) * Rad2Deg;
}

float MathUtil::Angle(Vec3 from, Vec3 to) {
    if (SqrMagnitude(from) < kMinSqrLength || SqrMagnitude(to) < kMinSqrLength) return 0.0f;
    return std::atan2(Magnitude(glm::cross(from, to)), glm::dot(from, to)) * Rad2Deg;
}

// Positive is counterclockwise with y up: (1, 0) to (0, 1) is 90, to (0, -1) is -90. Exactly
// opposite vectors give +180, since Sign(0) is 1.
float MathUtil::SignedAngle(Vec2 from, Vec2 to) { return Angle(from, to) * Sign(Cross2(from, to)); }

float MathUtil::SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    // The axis only chooses the sign, so its length is irrelevant; the size is the full angle
    // between the vectors, not one measured around the axis.
    return Angle(from, to) * Sign(glm::dot(axis, glm::cross(from, to)));
}

} // namespace engine
