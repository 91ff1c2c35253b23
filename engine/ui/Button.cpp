#include "ui/Button.h"

#include "core/GameObject.h"

namespace engine {

void Button::Click() {
    // A callback may add or remove listeners: run a copy of the ones present now, made in storage the
    // button keeps so that a tap in play allocates nothing. A click from inside a click (a listener
    // pressing its own button) copies into a list of its own.
    if (inClick_) {
        const std::vector<std::function<void()>> nested = onClick_;
        for (const auto& f : nested)
            if (f) f();
        return;
    }
    inClick_ = true;
    clicking_.assign(onClick_.begin(), onClick_.end());
    for (size_t i = 0; i < clicking_.size(); ++i)
        if (clicking_[i]) clicking_[i]();
    clicking_.clear();
    inClick_ = false;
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
