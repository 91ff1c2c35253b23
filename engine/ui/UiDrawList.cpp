/*
 * Records draw commands in the order they are added. Each command belongs to the canvas begun
 * last, whose count grows with it, so every batch is a contiguous range of commands. The
 * characters of all text runs share one string, and commands hold offsets into it.
 */
#include "ui/UiDrawList.h"

#include <algorithm>

namespace engine {

void UiDrawList::Clear() {
    commands_.clear();
    canvases_.clear();
    chars_.clear();
}

void UiDrawList::BeginCanvas(bool worldSpace, const Mat4& world) {
    UiCanvasBatch b;
    b.worldSpace = worldSpace;
    b.world = world;
    b.first = static_cast<uint32_t>(commands_.size());
    canvases_.push_back(b);
}

UiDrawCommand& UiDrawList::AddQuad(const UiRect& rect, Color color, FillMethod fill, float fillAmount) {
    // Commands added before any canvas go to a screen canvas made here, so back() below has an
    // element.
    if (canvases_.empty()) BeginCanvas(false, Mat4(1.0f));
    UiDrawCommand& c = commands_.emplace_back();
    c.kind = UiDrawCommand::Kind::Quad;
    c.rect = rect;
    c.color = color;
    c.fill = fill;
    c.fillAmount = std::clamp(fillAmount, 0.0f, 1.0f);
    ++canvases_.back().count;
    // The reference holds only until the next command is added, as the vector may reallocate.
    return c;
}

UiDrawCommand& UiDrawList::AddText(const UiRect& rect, std::string_view text, float fontSize, Color color,
                                   TextAlignment alignment) {
    if (canvases_.empty()) BeginCanvas(false, Mat4(1.0f));
    UiDrawCommand& c = commands_.emplace_back();
    c.kind = UiDrawCommand::Kind::Text;
    c.rect = rect;
    c.color = color;
    c.fontSize = fontSize;
    c.alignment = alignment;
    AlignText(rect, alignment, c.textAnchor, c.textPivot);
    c.textOffset = static_cast<uint32_t>(chars_.size());
    c.textLength = static_cast<uint32_t>(text.size());
    chars_.append(text);
    ++canvases_.back().count;
    return c;
}

std::string_view UiDrawList::Text(const UiDrawCommand& command) const {
    // A range beyond the stored characters gives an empty view.
    if (command.textOffset + command.textLength > chars_.size()) return {};
    return std::string_view(chars_).substr(command.textOffset, command.textLength);
}

void UiDrawList::AlignText(const UiRect& rect, TextAlignment alignment, Vec2& anchor, Vec2& pivot) {
    int i = static_cast<int>(alignment);
    // MiddleRight is 5: 5 % 3 = 2 gives x = 1 and 5 / 3 = 1 gives y = 0.5, the middle of the right
    // edge.
    float x = static_cast<float>(i % 3) * 0.5f;        // left, centre, right
    float y = 1.0f - static_cast<float>(i / 3) * 0.5f; // upper, middle, lower
    pivot = Vec2(x, y);
    anchor = rect.PointAt(pivot);
}

} // namespace engine
