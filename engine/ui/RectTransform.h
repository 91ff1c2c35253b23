#pragma once
// Places an interface element inside its parent's rect. The anchors are fractions of the parent
// rect ((0, 0) bottom left, (1, 1) top right); the offsets move the element's corners away from
// the anchor points, in canvas units. Anchors that coincide give a fixed-size element pinned to a
// point of the parent; anchors apart stretch it with the parent. Because canvases scale with the
// screen height (by default) and anchors are fractions, one layout serves 4:3 to 21:9 screens.
//
// After anchoring, the object's local position (x, y) moves the rect and its local scale (x, y)
// scales it about the pivot, so animations of position and scale work on interface elements too.
// An object under a canvas without a RectTransform fills its parent's rect.
#include "core/Component.h"
#include "math/Types.h"
#include "ui/UiRect.h"

namespace engine {

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f}; // fraction of the parent rect, [0, 1]
    Vec2 anchorMax{0.5f, 0.5f}; // fraction of the parent rect, [0, 1]
    Vec2 pivot{0.5f, 0.5f};     // fraction of the own rect: the point position and scale refer to
    Vec2 offsetMin{-50.0f, -50.0f}; // canvas units from the anchorMin point to the bottom-left corner
    Vec2 offsetMax{50.0f, 50.0f};   // canvas units from the anchorMax point to the top-right corner
    // Anchors to the canvas's safe area (Canvas::SafeRect) instead of the parent's rect, so that
    // what sits at the screen's edges stays clear of notches and rounded corners.
    bool safeArea = false;

    // The same placement in the other usual terms: the size beyond the anchor rect, and the
    // pivot's offset from its anchor point.
    Vec2 sizeDelta() const { return offsetMax - offsetMin; }
    Vec2 anchoredPosition() const;
    void SetSizeDelta(Vec2 size);
    void SetAnchoredPosition(Vec2 position);
    // Pins the element to one point of the parent with a fixed size.
    void Pin(Vec2 anchor, Vec2 size, Vec2 position = Vec2(0.0f));
    // Fills the parent, inset by `inset` canvas units on every side.
    void Stretch(float inset = 0.0f);

    // The rect inside `parent`, before the local position and scale are applied.
    UiRect Anchored(const UiRect& parent) const;

    std::string_view TypeName() const override { return "RectTransform"; }
};

} // namespace engine
