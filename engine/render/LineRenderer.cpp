#include "render/LineRenderer.h"

#include "core/Transform.h"
#include "render/DrawList.h"

namespace engine {
namespace {
Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
} // namespace

void LineRenderer::SetPositions(std::span<const Vec3> points) { points_.assign(points.begin(), points.end()); }

void LineRenderer::SetPosition(size_t index, Vec3 point) {
    if (index >= points_.size()) points_.resize(index + 1, point);
    points_[index] = point;
}

void LineRenderer::SetPositionCount(size_t count) { points_.resize(count, points_.empty() ? Vec3(0.0f) : points_.back()); }

void LineRenderer::Collect(DrawList& list, const Camera&) {
    if (points_.size() < 2) return;
    const Transform& t = transform();
    list.BeginRibbon();
    const float last = static_cast<float>(points_.size() - 1);
    for (size_t i = 0; i < points_.size(); ++i) {
        const float f = static_cast<float>(i) / last;
        RibbonPoint p;
        p.position = useWorldSpace ? points_[i] : t.TransformPoint(points_[i]);
        p.width = startWidth + (endWidth - startWidth) * f;
        p.color = Mix(startColor, endColor, f);
        list.AddRibbonPoint(p);
    }
    list.EndRibbon();
}

} // namespace engine
