/*
 * Stores an element's placement as anchors and corner offsets, and derives its size, pivot
 * position and final rect from them.
 */
#include "ui/RectTransform.h"

namespace engine {

Vec2 RectTransform::anchoredPosition() const {
    // The pivot point relative to the pivot-weighted anchor point.
    return offsetMin + sizeDelta() * pivot;
}

void RectTransform::SetSizeDelta(Vec2 size) {
    // Read before the offsets change, so the pivot stays put: growing 100 to 200 about a 0.5 pivot
    // turns -50..50 into -100..100.
    Vec2 pos = anchoredPosition();
    offsetMin = pos - size * pivot;
    offsetMax = offsetMin + size;
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
    Vec2 delta = position - anchoredPosition();
    // Moving both corners equally keeps the size.
    offsetMin += delta;
    offsetMax += delta;
}

void RectTransform::Pin(Vec2 anchor, Vec2 size, Vec2 position) {
    anchorMin = anchorMax = anchor;
    offsetMin = position - size * pivot;
    offsetMax = offsetMin + size;
}

void RectTransform::Stretch(float inset) {
    anchorMin = Vec2(0.0f);
    anchorMax = Vec2(1.0f);
    offsetMin = Vec2(inset);
    // Negative, to move the top-right corner inwards.
    offsetMax = Vec2(-inset);
}

UiRect RectTransform::Anchored(const UiRect& parent) const {
    UiRect r;
    r.min = parent.PointAt(anchorMin) + offsetMin;
    r.max = parent.PointAt(anchorMax) + offsetMax;
    return r;
}

} // namespace engine
