/*
 * Turns raw events into held states plus press and release edges that last one frame. BeginFrame
 * clears the edges, a source's setters raise them, and EndFrame has the tracker fill the touch
 * list, so a frame's touches can be read only after EndFrame. Held states and axes carry over
 * between frames.
 */
#include "input/InputState.h"

#include <algorithm>

namespace engine {

InputState::InputState() { touches_.reserve(TouchTracker::kMaxFingers); }

void InputState::BeginFrame() {
    for (Switch& s : keys_) s.pressed = s.released = false;
    for (Switch& s : buttons_) s.pressed = s.released = false;
    for (Switch& s : pad_) s.pressed = s.released = false;
    padConnectionChanged_ = false;
    tracker_.BeginFrame();
}

void InputState::EndFrame() { tracker_.EndFrame(touches_); }

// Edges add up within a frame: a key that goes down and up between two polls ends with held false
// and both edges true.
void InputState::Set(Switch& s, bool down) {
    if (down == s.held) return; // key repeat, or a release we never saw pressed
    s.held = down;
    (down ? s.pressed : s.released) = true;
}

void InputState::SetKey(KeyCode key, bool down) {
    if (key == KeyCode::None || key >= KeyCode::Count) return;
    Set(keys_[Index(key)], down);
}

void InputState::SetMouseButton(int button, bool down) {
    if (ValidButton(button)) Set(buttons_[button], down);
}

void InputState::SetPadConnected(bool connected) {
    if (connected == padConnected_) return;
    padConnected_ = connected;
    padConnectionChanged_ = true;
    if (connected) return;
    // Goes through Set, so buttons held at unplugging also read as released this frame.
    for (Switch& s : pad_) Set(s, false);
    axes_.fill(0.0f);
}

void InputState::SetPadButton(PadButton button, bool down) {
    if (ValidPad(button)) Set(pad_[static_cast<size_t>(button)], down);
}

void InputState::SetPadAxis(PadAxis axis, float value) {
    if (axis >= PadAxis::Count) return;
    // Triggers have no negative half: -0.2 becomes 0 on a trigger but stays -0.2 on a stick.
    const bool trigger = axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger;
    if (!(value == value)) value = 0.0f; // NaN from a bad script or recording reads as centred
    axes_[static_cast<size_t>(axis)] = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
}

void InputState::ReleaseAll() {
    for (Switch& s : keys_) Set(s, false);
    for (Switch& s : buttons_) Set(s, false);
    for (Switch& s : pad_) Set(s, false);
    axes_.fill(0.0f);
    tracker_.CancelAll();
}

} // namespace engine
