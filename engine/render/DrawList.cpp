/*
 * Gathers one frame's meshes, ribbons, particles, text and interface elements into flat arrays,
 * which the span getters hand to the renderer. Ribbon points and text characters sit in shared
 * arrays, and the records refer to them by offset and count, so those arrays can grow without
 * breaking a record. UI elements take the panel that is current when they are added, so panel
 * calls must come before the elements they cover.
 */
#include "render/DrawList.h"

#include <cassert>

namespace engine {

void DrawList::Clear() {
    meshes_.clear();
    staticBatches_.clear();
    particles_.clear();
    ribbons_.clear();
    ribbonPoints_.clear();
    worldTexts_.clear();
    ui_.clear();
    uiPanels_.clear();
    currentPanel_ = 0;
    chars_.clear();
    ribbonOpen_ = false;
}

// The returned reference lets the caller set unlit or flash. The next added mesh may reallocate
// the vector and leave it dangling.
MeshInstance& DrawList::AddMesh(PrimitiveMesh mesh, const Mat4& world, Color color, MaterialId material) {
    MeshInstance& m = meshes_.emplace_back();
    m.world = world;
    m.color = color;
    m.mesh = mesh;
    m.material = material;
    return m;
}

void DrawList::BeginRibbon() {
    assert(!ribbonOpen_ && "BeginRibbon without EndRibbon");
    ribbonOpen_ = true;
    ribbons_.push_back({static_cast<uint32_t>(ribbonPoints_.size()), 0});
}

void DrawList::AddRibbonPoint(const RibbonPoint& point) {
    assert(ribbonOpen_ && "AddRibbonPoint outside BeginRibbon/EndRibbon");
    if (!ribbonOpen_) return;
    ribbonPoints_.push_back(point);
    ++ribbons_.back().count;
}

void DrawList::EndRibbon() {
    assert(ribbonOpen_ && "EndRibbon without BeginRibbon");
    if (!ribbonOpen_) return;
    ribbonOpen_ = false;
    if (ribbons_.back().count < 2) {
        // A strip needs two points, so a lone point is taken back along with its ribbon.
        ribbonPoints_.resize(ribbons_.back().first);
        ribbons_.pop_back();
    }
}

void DrawList::AddRibbon(std::span<const RibbonPoint> points) {
    BeginRibbon();
    for (const RibbonPoint& p : points) AddRibbonPoint(p);
    EndRibbon();
}

uint32_t DrawList::StoreText(std::string_view text) {
    const auto offset = static_cast<uint32_t>(chars_.size());
    chars_.append(text);
    return offset;
}

void DrawList::AddWorldText(Vec3 position, std::string_view text, float size, Color color, Vec2 pivot) {
    if (text.empty()) return;
    WorldText& t = worldTexts_.emplace_back();
    t.position = position;
    t.size = size;
    t.color = color;
    t.pivot = pivot;
    t.textOffset = StoreText(text);
    t.textLength = static_cast<uint32_t>(text.size());
}

UiElement& DrawList::AddUiQuad(Vec2 min, Vec2 max, Color color) {
    UiElement& e = ui_.emplace_back();
    e.kind = UiKind::Quad;
    e.panel = currentPanel_;
    e.min = min;
    e.max = max;
    e.color = color;
    return e;
}

UiElement& DrawList::AddScreenText(Vec2 anchor, std::string_view text, float size, Color color, Vec2 pivot) {
    UiElement& e = ui_.emplace_back();
    e.kind = UiKind::Text;
    e.panel = currentPanel_;
    e.min = anchor;
    e.max = anchor;
    e.color = color;
    e.texture = kFontAtlasTexture;
    e.textSize = size;
    e.pivot = pivot;
    e.textOffset = StoreText(text);
    e.textLength = static_cast<uint32_t>(text.size());
    return e;
}

void DrawList::AddUiPanel(const Mat4& panelToWorld) {
    uiPanels_.push_back(panelToWorld);
    // Taken after the push: the first panel is 1, and 0 stays free for the screen.
    currentPanel_ = static_cast<uint32_t>(uiPanels_.size());
}

std::string_view DrawList::Text(uint32_t offset, uint32_t length) const {
    // Comparing with the remainder avoids a wrapping sum: of 10 chars, offset 8 and length 5 fail
    // because 5 > 2.
    if (offset > chars_.size() || length > chars_.size() - offset) return {};
    return std::string_view(chars_).substr(offset, length);
}

} // namespace engine
