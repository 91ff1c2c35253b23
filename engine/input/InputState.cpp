#include "input/InputState.h"

namespace engine {

InputState::InputState() { touches_.reserve(TouchTracker::kMaxFingers); }

void InputState::BeginFrame() {
    for (Switch& s : keys_) s.pressed = s.released = false;
    for (Switch& s : buttons_) s.pressed = s.released = false;
    tracker_.BeginFrame();
}

void InputState::EndFrame() { tracker_.EndFrame(touches_); }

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

void InputState::ReleaseAll() {
    for (Switch& s : keys_) Set(s, false);
    for (Switch& s : buttons_) Set(s, false);
    tracker_.CancelAll();
}

} // namespace engine
