/*
 * Keeps the list of enabled canvases and the display's insets, both shared by the whole process,
 * and works out each canvas's geometry. ScaleFactor turns screen pixels into canvas units;
 * RootRect divides by it, and SafeRect trims that result by the insets.
 */
#include "ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "core/GameObject.h"

namespace engine {

namespace {
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}
Vec4& Insets() {
    static Vec4 insets{0.0f};
    return insets;
}
} // namespace

// The span views the live list, so enabling or disabling a canvas while iterating over it can
// invalidate it.
std::span<Canvas* const> Canvas::Enabled() { return Registry(); }

void Canvas::SetSafeInsets(Vec4 pixels) { Insets() = glm::max(pixels, Vec4(0.0f)); }
Vec4 Canvas::SafeInsets() { return Insets(); }

UiRect Canvas::SafeRect(Vec2 screen) const {
    UiRect r = RootRect(screen);
    if (space == CanvasSpace::World) return r;
    const Vec4 i = Insets() / ScaleFactor(screen);
    r.min += Vec2(i.x, i.y);
    r.max -= Vec2(i.z, i.w);
    // Insets larger than the screen collapse the rect to zero size instead of inverting it.
    r.max = glm::max(r.max, r.min);
    return r;
}

// Also on destruction, in case a canvas goes without being disabled first.
Canvas::~Canvas() { OnDisable(); }

void Canvas::OnEnable() { Registry().push_back(this); }

// Does nothing when the canvas is not listed, so the destructor may repeat it.
void Canvas::OnDisable() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

float Canvas::ScaleFactor(Vec2 screen) const {
    // Sizes of zero or less would break the ratios and logarithms below; the result stays positive
    // because RootRect and SafeRect divide by it.
    if (scaling == CanvasScaling::ConstantPixelSize || referenceResolution.x <= 0 || referenceResolution.y <= 0 ||
        screen.x <= 0 || screen.y <= 0)
        return pixelScale > 0 ? pixelScale : 1.0f;
    if (scaling == CanvasScaling::Expand)
        return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
    // Blend the width and height ratios in log space, so halving one and doubling the other
    // cancels out at a match of 0.5.
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    float logW = std::log2(screen.x / referenceResolution.x);
    float logH = std::log2(screen.y / referenceResolution.y);
    return std::exp2(logW + (logH - logW) * m);
}

UiRect Canvas::RootRect(Vec2 screen) const {
    // A 100 by 20 panel with pivot 0.5, 0.5 spans -50, -10 to 50, 10.
    if (space == CanvasSpace::World) return UiRect{-worldSize * worldPivot, worldSize * (Vec2(1.0f) - worldPivot)};
    return UiRect{Vec2(0.0f), screen / ScaleFactor(screen)};
}

Mat4 Canvas::WorldMatrix() const {
    float k = worldUnitsPerUnit > 0 ? worldUnitsPerUnit : 0.01f;
    return glm::scale(gameObject().transform().localToWorldMatrix(), Vec3(k, k, k));
}

bool Canvas::IsNested() const {
    for (GameObject* p = gameObject().parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) return true;
    return false;
}

} // namespace engine
