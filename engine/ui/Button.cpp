#include "ui/Button.h"

#include "core/GameObject.h"

namespace engine {

void Button::Click() {
    // A callback may add or remove listeners; run a copy of the ones present now. Clicks are rare
    // enough for the copy.
    std::vector<std::function<void()>> listeners = onClick_;
    for (const auto& f : listeners)
        if (f) f();
}

void Button::OnPointerDown(const PointerEvent&) { ++pressCount_; }

void Button::OnPointerUp(const PointerEvent&) {
    if (pressCount_ > 0) --pressCount_;
}

void Button::OnPointerClick(const PointerEvent&) {
    if (interactable && isActiveAndEnabled()) Click();
}

void Button::OnDisable() { pressCount_ = 0; }

void Button::OnLateFrame() {
    Graphic* g = targetGraphic.Get();
    if (!g) g = gameObject().GetComponent<Graphic>();
    if (!g) return;
    g->SetTint(!interactable ? disabledColor : pressed() ? pressedColor : normalColor);
    g->SetOutline(focused ? focusColor : Color{0, 0, 0, 0});
}

} // namespace engine
