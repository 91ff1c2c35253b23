#include "physics/RayPrimitive.h"

#include <cmath>

namespace engine {

namespace {

using DVec3 = glm::dvec3;

// Entry of the ray into the sphere, for an origin outside it; nullopt when the ray misses it or
// only touches it from the inside.
std::optional<double> SphereEntry(const DVec3& o, const DVec3& d, const DVec3& c, double r) {
    const DVec3 m = o - c;
    const double b = glm::dot(m, d);
    const double cc = glm::dot(m, m) - r * r;
    if (b >= 0) return std::nullopt; // heading away (or along the tangent plane)
    const double disc = b * b - cc;
    if (disc < 0) return std::nullopt;
    return -b - std::sqrt(disc);
}

double SegmentDistance2(const DVec3& p, const DVec3& a, const DVec3& b) {
    const DVec3 ab = b - a;
    const double len2 = glm::dot(ab, ab);
    const double s = len2 > 0 ? glm::clamp(glm::dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    const DVec3 q = a + ab * s - p;
    return glm::dot(q, q);
}

} // namespace

std::optional<RayEntry> RaySphere(Vec3 origin, Vec3 direction, float maxDistance, Vec3 centre, float radius) {
    const DVec3 o(origin), d(direction), c(centre);
    const DVec3 m = o - c;
    if (glm::dot(m, m) <= double(radius) * radius) return std::nullopt;
    const std::optional<double> t = SphereEntry(o, d, c, radius);
    if (!t || *t > maxDistance) return std::nullopt;
    const DVec3 n = radius > 0 ? (o + d * *t - c) / double(radius) : -d;
    return RayEntry{float(*t), Vec3(glm::normalize(n))};
}

std::optional<RayEntry> RayBox(Vec3 origin, Vec3 direction, float maxDistance, Vec3 centre, Quat rotation, Vec3 half) {
    // In the box's own frame the box is the slabs |x_i| <= half_i.
    const Quat inverse = glm::conjugate(rotation);
    const Vec3 o = inverse * (origin - centre);
    const Vec3 d = inverse * direction;
    float near = -INFINITY, far = INFINITY;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            // Parallel to the slab: inside it for the whole ray, or never.
            if (std::fabs(o[i]) > half[i]) return std::nullopt;
            continue;
        }
        const float inv = 1.0f / d[i];
        float t1 = (-half[i] - o[i]) * inv, t2 = (half[i] - o[i]) * inv;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > near) {
            near = t1;
            axis = i;
        }
        far = std::min(far, t2);
        if (near > far) return std::nullopt;
    }
    // An origin inside or on the box (near <= 0), or a box behind it or beyond reach.
    if (axis < 0 || near <= 0 || near > maxDistance) return std::nullopt;
    Vec3 n(0.0f);
    n[axis] = d[axis] > 0 ? -1.0f : 1.0f;
    return RayEntry{near, rotation * n};
}

std::optional<RayEntry> RayCapsule(Vec3 origin, Vec3 direction, float maxDistance, Vec3 a, Vec3 b, float radius) {
    const DVec3 o(origin), d(direction), pa(a), pb(b);
    const double r = radius;
    if (SegmentDistance2(o, pa, pb) <= r * r) return std::nullopt;
    // The capsule is the union of its core cylinder and the spheres at its ends; from outside, the
    // ray enters it where it first enters one of them (a flat end of the cylinder lies inside its
    // sphere, so only the curved side needs testing).
    double best = INFINITY;
    const DVec3 ab = pb - pa;
    const double len = glm::length(ab);
    if (len > 0) {
        const DVec3 axis = ab / len;
        const DVec3 ao = o - pa;
        const DVec3 dPerp = d - axis * glm::dot(d, axis);
        const DVec3 mPerp = ao - axis * glm::dot(ao, axis);
        const double A = glm::dot(dPerp, dPerp);
        const double B = glm::dot(mPerp, dPerp);
        const double C = glm::dot(mPerp, mPerp) - r * r;
        if (A > 0 && B < 0) {
            const double disc = B * B - A * C;
            if (disc >= 0) {
                const double t = (-B - std::sqrt(disc)) / A;
                const double h = glm::dot(ao + d * t, axis);
                if (t >= 0 && h >= 0 && h <= len) best = t;
            }
        }
    }
    for (const DVec3& c : {pa, pb}) {
        const std::optional<double> t = SphereEntry(o, d, c, r);
        if (t && *t < best) best = *t;
    }
    if (!(best <= maxDistance)) return std::nullopt;
    // The normal from the point itself, not from the piece that won: near the rims the cylinder and
    // an end sphere are entered within rounding of each other.
    const DVec3 p = o + d * best;
    const double s = len > 0 ? glm::clamp(glm::dot(p - pa, ab) / (len * len), 0.0, 1.0) : 0.0;
    const DVec3 normal = p - (pa + ab * s);
    const double nl = glm::length(normal);
    return RayEntry{float(best), nl > 0 ? Vec3(normal / nl) : -direction};
}

} // namespace engine
