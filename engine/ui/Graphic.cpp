/*
 * Decides whether a pointer lands on a graphic and mixes the colour it is drawn with.
 */
#include "ui/Graphic.h"

#include <algorithm>

#include "core/GameObject.h"
#include "ui/PointerFilter.h"

namespace engine {

bool Graphic::Hit(Vec2 point, const UiRect& rect) const {
    if (!raycastTarget || !rect.Contains(point)) return false;
    const GameObject& obj = gameObject();
    // One live, enabled filter that refuses is enough; with none, the rect alone decides.
    for (size_t i = 0; i < obj.componentCount(); ++i)
        if (auto* f = ComponentCast<const PointerFilter>(obj.component(i)))
            if (f->IsAlive() && f->enabled() && !f->AcceptsPointer(point, rect)) return false;
    return true;
}

Color Graphic::Drawn(float alpha) const {
    // Only alpha is clamped: 0.8 * 0.5 * 0.5 gives 0.2.
    return Color{color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, std::clamp(color.a * tint_.a * alpha, 0.0f, 1.0f)};
}

} // namespace engine
