/*
 * Copies the interface's draw commands into the renderer's draw list, converting positions and
 * sizes on the way. While a bridge exists it is the one that triggers the interface's layout,
 * through BuildDrawList in Contribute. The atlas texture is created when the first sprite needs it
 * and kept until the atlas revision changes. Both the interface system and the render system must
 * outlive the bridge, since the destructor calls into each.
 */
#include "ui/UiRenderBridge.h"

#include <span>

#include "render/Camera.h"
#include "render/DrawList.h"
#include "render/RenderSystem.h"
#include "render/Renderer.h"
#include "ui/UiAtlas.h"
#include "ui/UiSystem.h"

namespace engine {

namespace {

UiFill ToFill(FillMethod fill) {
    switch (fill) {
    case FillMethod::Horizontal:
        return UiFill::Horizontal;
    case FillMethod::Vertical:
        return UiFill::Vertical;
    case FillMethod::Radial:
        return UiFill::Radial;
    case FillMethod::None:
        break;
    }
    // None ends up here, as would a value outside the enum.
    return UiFill::None;
}

} // namespace

UiRenderBridge::UiRenderBridge(UiSystem& ui, RenderSystem& render) : ui_(ui), render_(render) {
    // Without this the interface would be laid out and listed twice a frame, once in OnRender and
    // once in Contribute.
    ui_.buildOnRender = false;
    render_.AddContributor(this);
}

UiRenderBridge::~UiRenderBridge() {
    if (atlasTexture_ != kNoTexture) render_.renderer().DestroyTexture(atlasTexture_);
    render_.RemoveContributor(this);
    ui_.buildOnRender = true;
}

void UiRenderBridge::Contribute(DrawList& list, const Camera& camera) {
    const UiDrawList& ui = ui_.BuildDrawList();
    const Vec2 screen = ui_.screenSize();
    // Interface pixels to viewport pixels (1 unless the two sizes differ).
    const Vec2 toViewport = camera.viewportSize / screen;
    const float textScale = toViewport.y;
    const auto commands = ui.Commands();
    for (const UiCanvasBatch& canvas : ui.Canvases()) {
        const Vec2 k = canvas.worldSpace ? Vec2(1.0f) : toViewport;
        const float textK = canvas.worldSpace ? 1.0f : textScale;
        // World canvases keep their own units, as the panel's matrix places them, and their
        // commands go between this call and EndUiPanel.
        if (canvas.worldSpace) list.AddUiPanel(canvas.world);
        for (uint32_t i = canvas.first; i < canvas.first + canvas.count && i < commands.size(); ++i) {
            const UiDrawCommand& c = commands[i];
            if (c.color.a <= 0.0f) continue;
            if (c.kind == UiDrawCommand::Kind::Text) {
                list.AddScreenText(c.textAnchor * k, ui.Text(c), c.fontSize * textK, c.color, c.textPivot);
            } else {
                UiElement& e = list.AddUiQuad(c.rect.min * k, c.rect.max * k, c.color);
                e.fill = ToFill(c.fill);
                e.fillAmount = c.fillAmount;
                e.rotation = c.rotation;
                // A negative sprite index means a plain coloured quad, which leaves the texture
                // and uv as AddUiQuad set them.
                if (c.sprite >= 0) {
                    e.texture = AtlasTexture();
                    e.uv = c.uv;
                }
            }
        }
        if (canvas.worldSpace) list.EndUiPanel();
    }
}

TextureId UiRenderBridge::AtlasTexture() {
    UiAtlas& atlas = UiAtlas::Shared();
    const uint32_t revision = atlas.revision();
    if (atlasTexture_ != kNoTexture && revision == atlasRevision_) return atlasTexture_;
    Renderer& renderer = render_.renderer();
    if (atlasTexture_ != kNoTexture) renderer.DestroyTexture(atlasTexture_);
    const RgbaImage& image = atlas.Image();
    // Four bytes per pixel, so a 256 by 128 image passes 131072 bytes.
    atlasTexture_ = renderer.CreateTexture(
        image.Width(), image.Height(),
        std::span<const uint8_t>(image.Data(), static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height()) * 4));
    atlasRevision_ = revision;
    return atlasTexture_;
}

} // namespace engine
