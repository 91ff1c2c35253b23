#pragma once
// The root of an interface tree. A screen canvas covers the screen and is drawn over the scene; a
// world canvas is a flat panel in the scene (health bars), placed by its object's transform.
// Canvases draw in sortingOrder (higher on top; equal orders in the order they were enabled), and
// a canvas takes pointer input only while an enabled InputReceiver is on its object. A Canvas below
// another canvas only switches its subtree on and off.
#include <cstdint>
#include <span>

#include "core/Component.h"
#include "math/Types.h"
#include "ui/UiRect.h"

namespace engine {

enum class CanvasSpace : uint8_t { Screen, World };
// ScaleWithScreenSize follows matchWidthOrHeight; Expand scales so that the whole reference
// resolution fits on the screen, giving the longer side of any other shape more room (portrait
// phones get a tall canvas as wide as the reference, not a narrow slice of it).
enum class CanvasScaling : uint8_t { ConstantPixelSize, ScaleWithScreenSize, Expand };

class Canvas : public Component {
public:
    ~Canvas() override;
    CanvasSpace space = CanvasSpace::Screen;
    int sortingOrder = 0;
    CanvasScaling scaling = CanvasScaling::ScaleWithScreenSize;
    Vec2 referenceResolution{1280.0f, 720.0f}; // canvas units the layout is authored for
    // 0 follows the screen width, 1 its height (the default: wide screens get more room at the
    // sides instead of smaller elements); in between blends the two.
    float matchWidthOrHeight = 1.0f; // [0, 1]
    float pixelScale = 1.0f;         // ConstantPixelSize: pixels per canvas unit, > 0
    // World canvases.
    Vec2 worldSize{100.0f, 20.0f};   // canvas units
    Vec2 worldPivot{0.5f, 0.5f};     // the point of the panel at the object's position
    float worldUnitsPerUnit = 0.01f; // world units per canvas unit, > 0

    // Pixels per canvas unit on a screen of `screen` pixels (screen canvases).
    float ScaleFactor(Vec2 screen) const;
    // The canvas's own rect in canvas units: the screen (screen canvases) or the panel.
    UiRect RootRect(Vec2 screen) const;
    // The part of RootRect clear of the display's notches and rounded corners (screen canvases;
    // world canvases get RootRect).
    UiRect SafeRect(Vec2 screen) const;
    // The display's unsafe margins in pixels: left, bottom, right, top. Zero by default.
    static void SetSafeInsets(Vec4 pixels);
    static Vec4 SafeInsets();

    // Canvas units to world (world canvases).
    Mat4 WorldMatrix() const;
    // Whether another Canvas sits above this one in the tree.
    bool IsNested() const;

    // Enabled canvases, in the order they were enabled.
    static std::span<Canvas* const> Enabled();

    std::string_view TypeName() const override { return "Canvas"; }

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
