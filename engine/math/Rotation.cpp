#include "math/Rotation.h"

#include <cmath>

#include "math/MathUtil.h"

namespace engine {

namespace {

constexpr double kRad2Deg = 180.0 / 3.14159265358979323846;

// Below this cos(pitch) the pitch is treated as +/-90 and roll folds into yaw. Quaternions carry
// float precision (~1e-7), so the roll read from entries scaled by cos(pitch) has an error of about
// 1e-7 / cos(pitch); the threshold balances that against the error of folding.
constexpr double kGimbalCos = 3e-4;

// Degrees wrapped into [0, 360) as a float; the float rounding of 359.99999... must not give 360.
float WrapDegrees(double degrees) {
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0) wrapped += 360.0;
    const float result = static_cast<float>(wrapped);
    if (result >= 360.0f || result == 0.0f) return 0.0f; // also turns -0 into 0
    return result;
}

Quat ToQuat(const glm::dquat& q) {
    const glm::dquat n = glm::normalize(q);
    return Quat(static_cast<float>(n.w), static_cast<float>(n.x), static_cast<float>(n.y),
                static_cast<float>(n.z));
}

glm::dquat ToDouble(Quat q) { return glm::dquat(q.w, q.x, q.y, q.z); }

} // namespace

Quat Rotation::Euler(Vec3 degrees) {
    const Quat yaw = glm::angleAxis(degrees.y * MathUtil::Deg2Rad, Vec3(0.0f, 1.0f, 0.0f));
    const Quat pitch = glm::angleAxis(degrees.x * MathUtil::Deg2Rad, Vec3(1.0f, 0.0f, 0.0f));
    const Quat roll = glm::angleAxis(degrees.z * MathUtil::Deg2Rad, Vec3(0.0f, 0.0f, 1.0f));
    return yaw * pitch * roll;
}

// With R = Ry(yaw) Rx(pitch) Rz(roll), the forward column is (sin yaw cos pitch, -sin pitch,
// cos yaw cos pitch) and the middle row starts (sin roll cos pitch, cos roll cos pitch).
Vec3 Rotation::ToEuler(Quat q) {
    glm::dquat d = ToDouble(q);
    const double length = glm::length(d);
    if (!(length > 0.0)) return Vec3(0.0f);
    d /= length;
    const double x = d.x, y = d.y, z = d.z, w = d.w;
    const double m00 = 1.0 - 2.0 * (y * y + z * z);
    const double m02 = 2.0 * (x * z + w * y);
    const double m10 = 2.0 * (x * y + w * z);
    const double m11 = 1.0 - 2.0 * (x * x + z * z);
    const double m12 = 2.0 * (y * z - w * x);
    const double m20 = 2.0 * (x * z - w * y);
    const double m22 = 1.0 - 2.0 * (x * x + y * y);

    const double cosPitch = std::sqrt(m02 * m02 + m22 * m22);
    const double pitch = std::atan2(-m12, cosPitch);
    double yaw = 0.0;
    double roll = 0.0;
    if (cosPitch > kGimbalCos) {
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        // The right column is (cos(yaw -/+ roll), 0, -sin(yaw -/+ roll)); with roll 0 it gives yaw.
        yaw = std::atan2(-m20, m00);
    }
    return Vec3(WrapDegrees(pitch * kRad2Deg), WrapDegrees(yaw * kRad2Deg), WrapDegrees(roll * kRad2Deg));
}

Quat Rotation::AngleAxis(float degrees, Vec3 axis) {
    const Vec3 unit = MathUtil::Normalized(axis);
    if (unit == Vec3(0.0f)) return Identity();
    return glm::angleAxis(degrees * MathUtil::Deg2Rad, unit);
}

Quat Rotation::LookRotation(Vec3 forward, Vec3 up) {
    const Vec3 f = MathUtil::Normalized(forward);
    if (f == Vec3(0.0f)) return Identity();
    const Vec3 r = MathUtil::Normalized(glm::cross(MathUtil::Normalized(up), f));
    if (r == Vec3(0.0f)) return FromToRotation(Vec3(0.0f, 0.0f, 1.0f), f);
    const Vec3 u = glm::cross(f, r);
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

// Computed in double: near-opposite directions leave a small w and a small axis whose ratio
// carries the angle, and float cancellation there would tilt the result.
Quat Rotation::FromToRotation(Vec3 from, Vec3 to) {
    const glm::dvec3 a(from);
    const glm::dvec3 b(to);
    const double la = glm::length(a);
    const double lb = glm::length(b);
    if (!(la > 1e-5) || !(lb > 1e-5)) return Identity();
    const glm::dvec3 ua = a / la;
    const glm::dvec3 ub = b / lb;
    const double w = 1.0 + glm::dot(ua, ub);
    if (w < 1e-12) {
        // Opposite: half a turn about any axis perpendicular to from.
        glm::dvec3 axis = glm::cross(ua, glm::dvec3(1.0, 0.0, 0.0));
        if (glm::dot(axis, axis) < 1e-6) axis = glm::cross(ua, glm::dvec3(0.0, 1.0, 0.0));
        axis = glm::normalize(axis);
        return ToQuat(glm::dquat(0.0, axis.x, axis.y, axis.z));
    }
    const glm::dvec3 v = glm::cross(ua, ub);
    return ToQuat(glm::dquat(w, v.x, v.y, v.z));
}

Quat Rotation::Slerp(Quat a, Quat b, float t) { return SlerpUnclamped(a, b, MathUtil::Clamp01(t)); }

Quat Rotation::SlerpUnclamped(Quat a, Quat b, float t) {
    const glm::dquat qa = glm::normalize(ToDouble(a));
    glm::dquat qb = glm::normalize(ToDouble(b));
    double cosHalf = glm::dot(qa, qb);
    // q and -q are the same orientation; take the one that gives the short way round.
    if (cosHalf < 0.0) {
        qb = -qb;
        cosHalf = -cosHalf;
    }
    const double s = t;
    if (cosHalf > 1.0 - 1e-9) return ToQuat(qa * (1.0 - s) + qb * s);
    const double half = std::acos(cosHalf);
    const double sinHalf = std::sin(half);
    const double wa = std::sin((1.0 - s) * half) / sinHalf;
    const double wb = std::sin(s * half) / sinHalf;
    return ToQuat(qa * wa + qb * wb);
}

// Twice the half-angle of the relative rotation; atan2 keeps small angles precise and ignores the
// scale of non-unit inputs.
float Rotation::Angle(Quat a, Quat b) {
    const glm::dquat relative = glm::conjugate(ToDouble(a)) * ToDouble(b);
    const double vector = std::sqrt(relative.x * relative.x + relative.y * relative.y + relative.z * relative.z);
    return static_cast<float>(2.0 * std::atan2(vector, std::fabs(relative.w)) * kRad2Deg);
}

Quat Rotation::RotateTowards(Quat from, Quat to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle <= maxDegrees || angle == 0.0f) return to;
    return SlerpUnclamped(from, to, maxDegrees / angle);
}

Quat Rotation::Inverse(Quat q) { return glm::inverse(q); }

Vec3 Rotation::Forward(Quat q) { return q * Vec3(0.0f, 0.0f, 1.0f); }

Vec3 Rotation::Right(Quat q) { return q * Vec3(1.0f, 0.0f, 0.0f); }

Vec3 Rotation::Up(Quat q) { return q * Vec3(0.0f, 1.0f, 0.0f); }

} // namespace engine
