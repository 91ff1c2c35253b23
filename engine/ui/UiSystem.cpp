/*
 * Turns touches into down, up and click calls on handlers, and rebuilds the draw list on request.
 * A press occupies a slot in a fixed table from Down until Up or PointerCancel, and that slot
 * decides which handler receives the release, wherever the finger has moved. Down, Up and
 * HandlerAt use the layout as it stands, so their callers must run Relayout first, as the public
 * entry points and OnPollInput do.
 */
#include "ui/UiSystem.h"

#include <algorithm>

#include "core/GameObject.h"
#include "input/Input.h"
#include "ui/Graphic.h"

namespace engine {

namespace {
UiSystem* g_current = nullptr;
}

UiSystem* UiSystem::Current() { return g_current; }

UiSystem::UiSystem() {
    // Instances nest: the newest is current, and it hands back to the one before it when
    // destroyed.
    previous_ = g_current;
    g_current = this;
}

UiSystem::~UiSystem() {
    if (g_current == this) g_current = previous_;
}

Vec2 UiSystem::screenSize() const {
    // Both sides must be positive, so an override of 800 by 0 is ignored. The fixed size applies
    // when Input has no usable size either.
    if (screenOverride_.x > 0 && screenOverride_.y > 0) return screenOverride_;
    Vec2 s = Input::screenSize();
    return s.x > 0 && s.y > 0 ? s : Vec2(1280.0f, 720.0f);
}

void UiSystem::Relayout() { layout_.Build(screenSize()); }

void UiSystem::OnPollInput(Runtime&) {
    if (!readTouches) return;
    auto touches = Input::touches();
    // Only fingers landing or lifting look at the interface.
    if (std::none_of(touches.begin(), touches.end(), [](const Touch& t) { return t.phase == TouchPhase::Began || t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }))
        return;
    // One layout serves all of this frame's touches, unless a click in Up builds a fresh one for
    // those that follow.
    Relayout();
    for (const Touch& t : touches) {
        switch (t.phase) {
        case TouchPhase::Began: Down(t.fingerId, t.position); break;
        case TouchPhase::Ended: Up(t.fingerId, t.position); break;
        case TouchPhase::Canceled: PointerCancel(t.fingerId); break;
        default: break;
        }
    }
}

void UiSystem::OnRender(Runtime&) {
    if (buildOnRender) BuildDrawList();
}

const UiDrawList& UiSystem::BuildDrawList() {
    Relayout();
    drawList_.Clear();
    layout_.Emit(drawList_);
    return drawList_;
}

size_t UiSystem::Raycast(Vec2 screenPoint, std::span<UiHit> out) {
    Relayout();
    return layout_.Raycast(screenPoint, out);
}

bool UiSystem::IsPointerOverUi(Vec2 screenPoint) {
    UiHit hit;
    return Raycast(screenPoint, std::span<UiHit>(&hit, 1)) > 0;
}

PointerHandler* UiSystem::HandlerAt(Vec2 screenPoint, bool& interactable) {
    UiHit hit;
    interactable = false;
    if (layout_.Raycast(screenPoint, std::span<UiHit>(&hit, 1)) == 0) return nullptr;
    // The topmost graphic takes the pointer even without a handler: it blocks what lies beneath.
    PointerHandler* h = hit.graphic->gameObject().GetComponentInParent<PointerHandler>();
    // A disabled handler gives null, yet the graphic has still used up the hit, so nothing beneath
    // is tried.
    if (h && !h->isActiveAndEnabled()) h = nullptr;
    interactable = hit.interactable && h && h->Interactable();
    return h;
}

UiSystem::Press* UiSystem::FindPress(int32_t pointerId) {
    // The handler is checked first because a free slot still holds an id, 0 at the start, that
    // could match a real finger.
    for (Press& p : presses_)
        if (p.handler && p.pointerId == pointerId) return &p;
    return nullptr;
}

void UiSystem::PointerDown(int32_t pointerId, Vec2 screenPoint) {
    Relayout();
    Down(pointerId, screenPoint);
}

void UiSystem::PointerUp(int32_t pointerId, Vec2 screenPoint) {
    Relayout();
    Up(pointerId, screenPoint);
}

void UiSystem::Down(int32_t pointerId, Vec2 screenPoint) {
    PointerCancel(pointerId); // a finger id that lands again without having lifted
    bool interactable = false;
    PointerHandler* h = HandlerAt(screenPoint, interactable);
    if (!h || !interactable) return;
    // With all 16 slots taken the press is dropped and the handler hears nothing. The slot is
    // filled before OnPointerDown runs, so a cancel made from inside that call finds the press.
    for (Press& p : presses_)
        if (!p.handler) {
            p.pointerId = pointerId;
            p.handler = Handle<PointerHandler>(h);
            h->OnPointerDown(PointerEvent{pointerId, screenPoint});
            return;
        }
}

void UiSystem::Up(int32_t pointerId, Vec2 screenPoint) {
    Press* p = FindPress(pointerId);
    if (!p) return;
    PointerHandler* pressed = p->handler.Get();
    // Freed before any callback, so a handler that calls back into this system cannot have the
    // same press released twice.
    p->handler.Reset();
    if (!pressed) return; // destroyed while held
    PointerEvent e{pointerId, screenPoint};
    pressed->OnPointerUp(e);
    if (!pressed->IsAlive()) return;
    // A click only when released over the handler it pressed, and it still takes pointers.
    bool interactable = false;
    PointerHandler* under = HandlerAt(screenPoint, interactable);
    // Handlers are compared, not graphics, so pressing a button's label and releasing on its
    // background still clicks.
    if (under == pressed && interactable) {
        pressed->OnPointerClick(e);
        Relayout(); // the click may have opened or closed interface
    }
}

void UiSystem::PointerCancel(int32_t pointerId) {
    Press* p = FindPress(pointerId);
    if (!p) return;
    PointerHandler* pressed = p->handler.Get();
    p->handler.Reset();
    // The handler still gets its release, at position zero, so it can leave the pressed state, but
    // no click follows.
    if (pressed) pressed->OnPointerUp(PointerEvent{pointerId, {}});
}

} // namespace engine
