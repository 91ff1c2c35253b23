/*
 * Records an object's path in a ring buffer and turns it into a ribbon. OnLateFrame expires old
 * points and then adds at most one new point, while Collect reads the ring from newest to oldest
 * without changing it. head_ and count_ together say which slots are live, so both are reset
 * whenever the ring is resized.
 */
#include "render/TrailRenderer.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "core/Time.h"
#include "core/Transform.h"
#include "render/DrawList.h"

namespace engine {

void TrailRenderer::Clear() {
    head_ = 0;
    count_ = 0;
}

const TrailRenderer::Point& TrailRenderer::At(size_t age) const {
    // Adding the size before subtracting keeps the unsigned sum from wrapping: head_ 0 in a ring
    // of 64 gives slot 63 for age 0. Needs age < count_.
    return ring_[(head_ + ring_.size() - 1 - age) % ring_.size()];
}

void TrailRenderer::Size() {
    const auto capacity = static_cast<size_t>(std::clamp(maxPoints, 2, 1024));
    // A changed maxPoints drops the current trail, since old slots would not match the new
    // modulus.
    if (ring_.size() != capacity) {
        ring_.assign(capacity, Point{});
        Clear();
    }
}

void TrailRenderer::OnLateFrame() {
    Size();
    // Expiry runs before the emitting test, so a trail still fades after emission stops. Times
    // only grow towards the newest point, so the loop can stop at the first one young enough.
    const double now = Time::time();
    while (count_ > 0 && now - At(count_ - 1).time > time) --count_;
    if (!emitting) return;
    const Vec3 position = transform().position();
    if (count_ > 0 && glm::distance(position, At(0).position) < minVertexDistance) return;
    // In a full ring this slot holds the oldest point, which is overwritten while count_ stays at
    // capacity.
    ring_[head_] = {position, now};
    head_ = (head_ + 1) % ring_.size();
    count_ = std::min(count_ + 1, ring_.size());
}

void TrailRenderer::Collect(DrawList& list, const Camera&) {
    // Also guards the division by time below.
    if (count_ == 0 || time <= 0.0f) return;
    const double now = Time::time();
    const auto point = [&](Vec3 position, double age) {
        const float f = std::clamp(static_cast<float>(age / time), 0.0f, 1.0f);
        RibbonPoint p;
        p.position = position;
        p.width = (startWidth + (endWidth - startWidth) * f) * widthMultiplier;
        p.color = !colorGradient.empty()
                      ? colorGradient.Evaluate(f)
                      : Color{startColor.r + (endColor.r - startColor.r) * f, startColor.g + (endColor.g - startColor.g) * f,
                              startColor.b + (endColor.b - startColor.b) * f, startColor.a + (endColor.a - startColor.a) * f};
        list.AddRibbonPoint(p);
    };
    list.BeginRibbon();
    // The head follows the object between recorded points.
    const Vec3 head = transform().position();
    // Skipped when the object sits on the newest point, which would give a zero-length segment.
    if (glm::distance(head, At(0).position) > 1e-4f) point(head, 0.0);
    for (size_t age = 0; age < count_; ++age) point(At(age).position, now - At(age).time);
    list.EndRibbon();
}

} // namespace engine
