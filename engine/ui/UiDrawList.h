#pragma once
// What the interface draws this frame, as plain data for the renderer: quads and text runs in the
// order they are to be drawn (later over earlier), grouped per canvas. Screen canvases are in
// pixels, (0, 0) bottom left; world canvases are in canvas units placed by the batch's matrix.
// Clearing keeps capacity, so a warm list fills without allocating.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "math/Types.h"
#include "ui/UiRect.h"

namespace engine {

// How much of a quad shows: Horizontal from the left edge, Vertical from the bottom edge, Radial
// clockwise from twelve o'clock round the quad's centre.
enum class FillMethod : uint8_t { None, Horizontal, Vertical, Radial };

// Where a text block sits in its rect.
enum class TextAlignment : uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

struct UiDrawCommand {
    enum class Kind : uint8_t { Quad, Text };
    Kind kind = Kind::Quad;
    UiRect rect;            // the element's rect
    Color color;            // alpha already includes the canvas groups above it
    FillMethod fill = FillMethod::None;
    float fillAmount = 1.0f; // [0, 1]
    // Text: the run is laid out with its block's `textPivot` at `textAnchor` (a corner, edge middle
    // or centre of the rect, as the alignment says); pivot (0, 0) is the block's bottom left.
    float fontSize = 16.0f;  // line height, in the canvas's output units
    TextAlignment alignment = TextAlignment::UpperLeft;
    Vec2 textAnchor{0.0f};
    Vec2 textPivot{0.0f};
    uint32_t textOffset = 0; // into UiDrawList::Text
    uint32_t textLength = 0;
    // Quads drawn with a sprite of the interface atlas (UiAtlas): its index and the part of the
    // atlas texture to show; -1 draws flat colour.
    int32_t sprite = -1;
    Vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};
    // Quads: degrees counter-clockwise about the rect's centre (pointers such as the exit arrow).
    float rotation = 0.0f;

    UiDrawCommand& SetSprite(int32_t index, Vec4 atlasUv) {
        sprite = index;
        uv = atlasUv;
        return *this;
    }
};

// The commands of one canvas.
struct UiCanvasBatch {
    bool worldSpace = false;
    Mat4 world{1.0f};   // world canvases: canvas units to world
    uint32_t first = 0; // commands [first, first + count)
    uint32_t count = 0;
};

class UiDrawList {
public:
    void Clear();
    void BeginCanvas(bool worldSpace, const Mat4& world);
    UiDrawCommand& AddQuad(const UiRect& rect, Color color, FillMethod fill, float fillAmount);
    UiDrawCommand& AddText(const UiRect& rect, std::string_view text, float fontSize, Color color, TextAlignment alignment);

    std::span<const UiDrawCommand> Commands() const { return commands_; }
    std::span<const UiCanvasBatch> Canvases() const { return canvases_; }
    std::string_view Text(const UiDrawCommand& command) const;

    // Where a block aligned by `alignment` is anchored in `rect`, and which point of it sits there.
    static void AlignText(const UiRect& rect, TextAlignment alignment, Vec2& anchor, Vec2& pivot);

private:
    std::vector<UiDrawCommand> commands_;
    std::vector<UiCanvasBatch> canvases_;
    std::string chars_;
};

} // namespace engine
