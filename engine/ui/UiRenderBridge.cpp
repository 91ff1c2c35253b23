#include "ui/UiRenderBridge.h"

#include "render/Camera.h"
#include "render/DrawList.h"
#include "render/RenderSystem.h"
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
    return UiFill::None;
}

} // namespace

UiRenderBridge::UiRenderBridge(UiSystem& ui, RenderSystem& render) : ui_(ui), render_(render) {
    ui_.buildOnRender = false;
    render_.AddContributor(this);
}

UiRenderBridge::~UiRenderBridge() {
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
            }
        }
        if (canvas.worldSpace) list.EndUiPanel();
    }
}

} // namespace engine
