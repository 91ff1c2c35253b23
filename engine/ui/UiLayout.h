#pragma once
// One pass over every enabled canvas: lays out each element's rect, combines the canvas groups
// above it, and lists the graphics in drawing order. The list serves both the draw list and
// pointer hit tests. Pointers hit screen canvases only.
#include <cstdint>
#include <span>
#include <vector>

#include "math/Types.h"
#include "ui/UiRect.h"

namespace engine {

class Canvas;
class GameObject;
class Graphic;
class UiDrawList;

// A graphic under a pointer.
struct UiHit {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    bool interactable = true; // no canvas group above it switched interaction off
};

class UiLayout {
public:
    UiLayout();

    // Lays out every enabled root canvas for a screen of `screen` pixels.
    void Build(Vec2 screen);
    void Emit(UiDrawList& list) const;
    // Every graphic under `screenPoint` that catches pointers, topmost first (graphics under a group
    // that lets pointers through are left out); returns the count written.
    size_t Raycast(Vec2 screenPoint, std::span<UiHit> out) const;

    // Where an object under a canvas lies, in screen pixels (screen canvases) or canvas units
    // (world canvases); false when it is under no canvas.
    static bool RectOf(const GameObject& object, Vec2 screen, UiRect& out);

private:
    struct Element {
        Graphic* graphic;
        UiRect rect; // canvas units
        float alpha;
        bool blocks;
        bool interactable;
        uint32_t canvas; // index into canvases_
    };
    struct CanvasEntry {
        Canvas* canvas;
        float scale; // output units per canvas unit
        UiRect safe; // the canvas's safe area, canvas units
        bool input;
        uint32_t first, count; // elements
    };
    void Walk(const GameObject& object, const UiRect& parentRect, float alpha, bool blocks, bool interactable,
              uint32_t canvasIndex, bool isRoot);

    std::vector<CanvasEntry> canvases_;
    std::vector<Element> elements_;
};

} // namespace engine
