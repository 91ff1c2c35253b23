#pragma once
// A button: acts when a pointer that pressed on it is released over it. Pressing on it and
// releasing elsewhere, or a cancelled touch, does nothing. While pressed or not interactable it
// tints its target graphic.
#include <functional>
#include <memory>
#include <vector>

#include "core/Handle.h"
#include "ui/Graphic.h"
#include "ui/PointerHandler.h"

namespace engine {

class Button : public PointerHandler {
public:
    bool interactable = true;
    Handle<Graphic> targetGraphic; // tinted by state; empty: the graphic on its own object
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    // Keys or a pad moved the focus here: its graphic shows a frame, and confirming clicks it.
    bool focused = false;
    Color focusColor{1.0f, 0.8f, 0.25f, 1.0f};

    void AddListener(std::function<void()> onClick) {
        onClick_.push_back(std::make_shared<const std::function<void()>>(std::move(onClick)));
        // Room for a click and one nested in it, so a button's first press in play allocates nothing.
        running_.reserve(2 * onClick_.size());
    }
    void RemoveAllListeners() { onClick_.clear(); }
    // Runs the click callbacks as a release over the button would.
    void Click();
    bool pressed() const { return pressCount_ > 0; }

    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnPointerClick(const PointerEvent&) override;
    bool Interactable() const override { return interactable; }

    std::string_view TypeName() const override { return "Button"; }
    bool RunsWhilePaused() const override { return true; }

protected:
    void OnDisable() override;
    void OnLateFrame() override;

private:
    // Shared, so that a click runs the listeners present as it began (a callback may add or remove
    // listeners) from a snapshot that copies no callback.
    using Listener = std::shared_ptr<const std::function<void()>>;
    std::vector<Listener> onClick_;
    std::vector<Listener> running_; // snapshots of clicks in progress, innermost last
    int pressCount_ = 0; // pointers down on it
};

} // namespace engine
