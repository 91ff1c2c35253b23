#pragma once
// Everything input knows about one frame: the touch list, keys, mouse buttons, the mouse position
// and the screen size. Sources write raw events into it during a poll; the game reads it through
// Input. Key and button presses are kept per frame, so a press and release between two polls still
// reads as pressed and released on that frame.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "input/Gamepad.h"
#include "input/KeyCode.h"
#include "input/Touch.h"
#include "input/TouchTracker.h"
#include "math/Types.h"

namespace engine {

class InputState {
public:
    InputState();

    // Frame boundary, called by the input system around a poll.
    void BeginFrame();
    void EndFrame();

    // Events from a source.
    void SetKey(KeyCode key, bool down);
    void SetMouseButton(int button, bool down);
    void SetMousePosition(Vec2 pixels) { mousePosition_ = pixels; }
    void SetScreenSize(Vec2 pixels) { screenSize_ = pixels; }
    // The game controller: plugged in or out, its buttons and axes (clamped to their ranges).
    // Unplugging releases its buttons and centres its axes.
    void SetPadConnected(bool connected);
    void SetPadButton(PadButton button, bool down);
    void SetPadAxis(PadAxis axis, float value);
    // Focus loss: every key and button goes up, every finger is cancelled.
    void ReleaseAll();
    TouchTracker& fingers() { return tracker_; }

    // Reading.
    std::span<const Touch> touches() const { return touches_; }
    bool GetKey(KeyCode key) const { return keys_[Index(key)].held; }
    bool GetKeyDown(KeyCode key) const { return keys_[Index(key)].pressed; }
    bool GetKeyUp(KeyCode key) const { return keys_[Index(key)].released; }
    bool GetMouseButton(int button) const { return ValidButton(button) && buttons_[button].held; }
    bool GetMouseButtonDown(int button) const { return ValidButton(button) && buttons_[button].pressed; }
    bool GetMouseButtonUp(int button) const { return ValidButton(button) && buttons_[button].released; }
    bool padConnected() const { return padConnected_; }
    // The pad was plugged in or out during this frame (both count, even in the same frame).
    bool padConnectionChanged() const { return padConnectionChanged_; }
    bool GetPadButton(PadButton b) const { return ValidPad(b) && pad_[static_cast<size_t>(b)].held; }
    bool GetPadButtonDown(PadButton b) const { return ValidPad(b) && pad_[static_cast<size_t>(b)].pressed; }
    bool GetPadButtonUp(PadButton b) const { return ValidPad(b) && pad_[static_cast<size_t>(b)].released; }
    float GetPadAxis(PadAxis a) const { return a < PadAxis::Count ? axes_[static_cast<size_t>(a)] : 0.0f; }
    Vec2 mousePosition() const { return mousePosition_; }
    Vec2 screenSize() const { return screenSize_; }

private:
    struct Switch {
        bool held = false;
        bool pressed = false;  // went down this frame
        bool released = false; // went up this frame
    };
    static size_t Index(KeyCode key) {
        auto i = static_cast<size_t>(key);
        return i < static_cast<size_t>(KeyCode::Count) ? i : 0;
    }
    static bool ValidButton(int button) { return button >= 0 && button < kMouseButtonCount; }
    static bool ValidPad(PadButton b) { return b < PadButton::Count; }
    static void Set(Switch& s, bool down);

    std::array<Switch, static_cast<size_t>(KeyCode::Count)> keys_{};
    std::array<Switch, kMouseButtonCount> buttons_{};
    std::array<Switch, static_cast<size_t>(PadButton::Count)> pad_{};
    std::array<float, static_cast<size_t>(PadAxis::Count)> axes_{};
    bool padConnected_ = false;
    bool padConnectionChanged_ = false;
    Vec2 mousePosition_{0.0f};
    Vec2 screenSize_{1280.0f, 720.0f};
    TouchTracker tracker_;
    std::vector<Touch> touches_;
};

} // namespace engine
