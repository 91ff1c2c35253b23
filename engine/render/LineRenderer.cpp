/*
 * Turns a list of points into one ribbon in the draw list, with width and colour worked out per
 * point. The setters shape the list between frames; Collect reads it and asks the gradient for
 * colours only while it has keys.
 */
#include "render/LineRenderer.h"

#include "core/Transform.h"
#include "render/DrawList.h"

namespace engine {
namespace {
Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
} // namespace

void ColorGradient::AddKey(float time, Color color) {
    if (keyCount < 0) keyCount = 0;
    // Keys are stored in call order without sorting, so callers must add them by increasing time.
    if (keyCount >= kMaxKeys) return;
    keys[keyCount++] = {time, color};
}

Color ColorGradient::Evaluate(float t) const {
    if (keyCount <= 0) return Color{};
    const int n = keyCount > kMaxKeys ? kMaxKeys : keyCount;
    if (t <= keys[0].time) return keys[0].color;
    for (int i = 1; i < n; ++i) {
        if (t <= keys[i].time) {
            const float span = keys[i].time - keys[i - 1].time;
            // Keys at 0.2 and 0.6 with t 0.3 give 0.1 / 0.4 = 0.25, a quarter of the way to the
            // later key.
            const float f = span > 0 ? (t - keys[i - 1].time) / span : 1.0f;
            return Mix(keys[i - 1].color, keys[i].color, f);
        }
    }
    return keys[n - 1].color;
}

bool ColorGradient::operator==(const ColorGradient& other) const {
    if (keyCount != other.keyCount) return false;
    // Slots past keyCount may hold stale keys, so they take no part.
    for (int i = 0; i < keyCount && i < kMaxKeys; ++i) {
        const Key &a = keys[i], &b = other.keys[i];
        if (a.time != b.time || a.color.r != b.color.r || a.color.g != b.color.g || a.color.b != b.color.b ||
            a.color.a != b.color.a)
            return false;
    }
    return true;
}

void LineRenderer::SetPositions(std::span<const Vec3> points) { points_.assign(points.begin(), points.end()); }

void LineRenderer::SetPosition(size_t index, Vec3 point) {
    // Growing fills the gap with the new point too: setting index 4 of a 2-point line writes 2, 3
    // and 4.
    if (index >= points_.size()) points_.resize(index + 1, point);
    points_[index] = point;
}

// Added points repeat the last one, so the line keeps its shape until they are set.
void LineRenderer::SetPositionCount(size_t count) { points_.resize(count, points_.empty() ? Vec3(0.0f) : points_.back()); }

void LineRenderer::Collect(DrawList& list, const Camera&) {
    // One point makes no segment, and last would be 0 in the division below.
    if (points_.size() < 2) return;
    const Transform& t = transform();
    list.BeginRibbon();
    const float last = static_cast<float>(points_.size() - 1);
    for (size_t i = 0; i < points_.size(); ++i) {
        // The fraction goes by index, not by distance: point 1 of 5 is at 0.25 however the points
        // are spaced.
        const float f = static_cast<float>(i) / last;
        RibbonPoint p;
        // Only the position goes through the transform; widths are not scaled by the object.
        p.position = useWorldSpace ? points_[i] : t.TransformPoint(points_[i]);
        p.width = (startWidth + (endWidth - startWidth) * f) * widthMultiplier;
        p.color = colorGradient.empty() ? Mix(startColor, endColor, f) : colorGradient.Evaluate(f);
        list.AddRibbonPoint(p);
    }
    list.EndRibbon();
}

} // namespace engine
