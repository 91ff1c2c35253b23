#include "ui/Button.h"

#include "core/GameObject.h"

namespace engine {

void Button::Click() {
    // A callback may add or remove listeners (or click again): run the ones present now, each held
    // by the snapshot through its call.
    const size_t base = running_.size();
    running_.insert(running_.end(), onClick_.begin(), onClick_.end());
    const size_t end = running_.size();
    for (size_t i = base; i < end; ++i) {
        const Listener listener = running_[i];
        if (*listener) (*listener)();
    }
    running_.resize(base);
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
