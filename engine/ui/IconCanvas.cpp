/*
 * Turns vector shapes into a square grid of coverage values. Each shape method works out a box in
 * cell units and a signed distance function and hands both to Paint, which samples the distance at
 * pixel centres and merges the result into the coverage. Paint reads the current mode and opacity,
 * so they must be set before the shape they are meant for, and shapes combine in call order.
 */
#include "ui/IconCanvas.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // Clamping t makes points past an end measure to that end; a zero-length segment gives t = 0,
    // the distance to a.
    const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

} // namespace

// At least one pixel, so that indices clamped to pixels_ - 1 in Paint stay valid.
IconCanvas::IconCanvas(int pixels) : pixels_(std::max(pixels, 1)), coverage_(static_cast<size_t>(pixels_ * pixels_), 0.0f) {}

template <typename Sdf> void IconCanvas::Paint(Vec2 lo, Vec2 hi, Sdf&& sdf) {
    const float n = static_cast<float>(pixels_);
    // The box is widened because the soft edge reaches half a pixel outside the shape.
    const int x0 = std::clamp(static_cast<int>(std::floor(lo.x * n)) - 1, 0, pixels_ - 1);
    const int y0 = std::clamp(static_cast<int>(std::floor(lo.y * n)) - 1, 0, pixels_ - 1);
    const int x1 = std::clamp(static_cast<int>(std::ceil(hi.x * n)) + 1, 0, pixels_ - 1);
    const int y1 = std::clamp(static_cast<int>(std::ceil(hi.y * n)) + 1, 0, pixels_ - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const Vec2 p((static_cast<float>(x) + 0.5f) / n, (static_cast<float>(y) + 0.5f) / n);
            // One pixel of soft edge, centred on the outline.
            const float c = std::clamp(0.5f - sdf(p) * n, 0.0f, 1.0f) * opacity_;
            float& v = coverage_[static_cast<size_t>(y * pixels_ + x)];
            // Taking the larger value keeps overlaps from adding up: 0.6 over 0.5 leaves 0.6. A
            // cut of 0.25 caps what is there at 0.75.
            v = mode_ == Mode::Add ? std::max(v, c) : std::min(v, 1.0f - c);
        }
}

void IconCanvas::Circle(Vec2 centre, float radius) {
    Paint(centre - Vec2(radius), centre + Vec2(radius), [&](Vec2 p) { return glm::length(p - centre) - radius; });
}

void IconCanvas::Ring(Vec2 centre, float radius, float width) {
    const float outer = radius + 0.5f * width;
    Paint(centre - Vec2(outer), centre + Vec2(outer),
          [&](Vec2 p) { return std::abs(glm::length(p - centre) - radius) - 0.5f * width; });
}

void IconCanvas::Arc(Vec2 centre, float radius, float width, float fromDegrees, float toDegrees) {
    const float from = fromDegrees * kPi / 180.0f;
    float span = (toDegrees - fromDegrees) * kPi / 180.0f;
    // For arcs that cross 0 degrees: 300 to 60 gives -240, then a span of 120.
    if (span < 0.0f) span += 2.0f * kPi;
    const Vec2 a = centre + radius * Vec2(std::cos(from), std::sin(from));
    const Vec2 b = centre + radius * Vec2(std::cos(from + span), std::sin(from + span));
    const float outer = radius + 0.5f * width;
    Paint(centre - Vec2(outer), centre + Vec2(outer), [&](Vec2 p) {
        const Vec2 d = p - centre;
        float angle = std::atan2(d.y, d.x) - from;
        while (angle < 0.0f) angle += 2.0f * kPi;
        while (angle >= 2.0f * kPi) angle -= 2.0f * kPi;
        // The angle is counted from the arc's start and wrapped into one turn, so a single
        // comparison tells whether p lies within the sweep.
        if (angle <= span) return std::abs(glm::length(d) - radius) - 0.5f * width;
        // Past the ends: round caps.
        return std::min(glm::length(p - a), glm::length(p - b)) - 0.5f * width;
    });
}

void IconCanvas::RoundRect(Vec2 min, Vec2 max, float cornerRadius) {
    const Vec2 centre = 0.5f * (min + max);
    const Vec2 half = 0.5f * (max - min);
    // At most half the shorter side, so the inner box below never has a negative size.
    const float r = std::clamp(cornerRadius, 0.0f, std::min(half.x, half.y));
    Paint(min, max, [&](Vec2 p) {
        // q is how far p lies beyond the box shrunk by r. Outside that box its length rounds the
        // corners; inside, the larger negative component counts.
        const Vec2 q = glm::abs(p - centre) - (half - Vec2(r));
        return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
    });
}

void IconCanvas::Line(Vec2 a, Vec2 b, float width) {
    const float h = 0.5f * width;
    Paint(glm::min(a, b) - Vec2(h), glm::max(a, b) + Vec2(h), [&](Vec2 p) { return SegmentDistance(p, a, b) - h; });
}

void IconCanvas::Polygon(std::span<const Vec2> points) {
    if (points.size() < 3) return;
    Vec2 lo = points[0], hi = points[0];
    for (const Vec2& q : points) {
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    Paint(lo, hi, [&](Vec2 p) {
        float d = 1e9f;
        bool inside = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const Vec2 a = points[j], b = points[i];
            d = std::min(d, SegmentDistance(p, a, b));
            // Flips for each edge crossed by a ray from p towards +x. The first test skips
            // horizontal edges, so the division never has a zero divisor.
            if ((b.y > p.y) != (a.y > p.y) && p.x < (a.x - b.x) * (p.y - b.y) / (a.y - b.y) + b.x) inside = !inside;
        }
        return inside ? -d : d;
    });
}

} // namespace engine
