#pragma once
// The interface server: lays out the canvases, turns the touch list into pointer events for
// buttons and other handlers, and builds the interface draw list at the frame's render step for
// the renderer to draw. Pointer events use the layout of the frame in which they arrive.
#include <array>
#include <cstdint>
#include <span>

#include "core/Handle.h"
#include "core/RuntimeSystem.h"
#include "math/Types.h"
#include "ui/PointerHandler.h"
#include "ui/UiDrawList.h"
#include "ui/UiLayout.h"

namespace engine {

class UiSystem : public RuntimeSystem {
public:
    static constexpr int kMaxPointers = 16;

    UiSystem();
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    static UiSystem* Current();

    void OnPollInput(Runtime&) override;
    void OnRender(Runtime&) override;

    // The screen the interface lays out for; zero (the default) follows Input's screen size.
    void SetScreenSize(Vec2 pixels) { screenOverride_ = pixels; }
    Vec2 screenSize() const;
    // Whether pointer events come from Input's touch list each frame.
    bool readTouches = true;
    // Whether OnRender builds the draw list; off while a UiRenderBridge builds it for the renderer.
    bool buildOnRender = true;

    // Lays out now and fills the draw list (OnRender does this every frame).
    const UiDrawList& BuildDrawList();
    const UiDrawList& drawList() const { return drawList_; }

    // Hits at a screen point on the current layout, topmost first; see UiLayout::Raycast.
    size_t Raycast(Vec2 screenPoint, std::span<UiHit> out);
    bool IsPointerOverUi(Vec2 screenPoint);

    // Pointer events, as the touch list delivers them; callable directly by tools and tests (each
    // call lays out first).
    void PointerDown(int32_t pointerId, Vec2 screenPoint);
    void PointerUp(int32_t pointerId, Vec2 screenPoint);
    void PointerCancel(int32_t pointerId);

private:
    struct Press {
        int32_t pointerId = 0;
        Handle<PointerHandler> handler; // empty: slot free
    };
    void Relayout();
    void Down(int32_t pointerId, Vec2 screenPoint);
    void Up(int32_t pointerId, Vec2 screenPoint);
    PointerHandler* HandlerAt(Vec2 screenPoint, bool& interactable);
    Press* FindPress(int32_t pointerId);

    UiLayout layout_;
    UiDrawList drawList_;
    Vec2 screenOverride_{0.0f};
    std::array<Press, kMaxPointers> presses_{};
    UiSystem* previous_ = nullptr;
};

} // namespace engine
