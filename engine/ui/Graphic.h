#pragma once
// Something an interface element draws. Graphics draw in tree order (children over parents, later
// siblings over earlier) and catch pointers over their rect when raycastTarget is set, unless a
// PointerFilter on the same object turns the pointer away.
#include "core/Component.h"
#include "math/Types.h"
#include "ui/UiRect.h"

namespace engine {

class UiDrawList;

class Graphic : public Component {
public:
    Color color;               // [0, 1] per component
    bool raycastTarget = true; // catches pointers over its rect

    // A colour multiplied into `color` when drawn, set by a button's state.
    void SetTint(Color tint) { tint_ = tint; }
    Color tint() const { return tint_; }
    // A frame drawn just outside its rect (a focused button's); alpha 0 draws none.
    void SetOutline(Color outline) { outline_ = outline; }
    Color outline() const { return outline_; }

    // Adds its commands for `rect` (in the canvas's output units; `scale` output units per canvas
    // unit) at the opacity of the groups above it.
    virtual void Emit(UiDrawList& list, const UiRect& rect, float scale, float alpha) const = 0;
    // Whether a pointer at `point` (canvas units) is on it; `rect` is its laid-out rect.
    virtual bool Hit(Vec2 point, const UiRect& rect) const;

protected:
    Color Drawn(float alpha) const;

private:
    Color tint_;
    Color outline_{0, 0, 0, 0};
};

} // namespace engine
