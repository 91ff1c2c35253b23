#pragma once
// A recorded or hand-written sequence of touches that drives a run (tests, autoplay, --touch-script):
//
//   {"touches": [{"t": 0.5, "finger": 0, "phase": "began", "x": 0.2, "y": 0.3}, ...]}
//
// t is game seconds since the start of the run (non-decreasing through the list); finger an id in
// [0, 999999]; phase one of "began", "moved", "stationary", "ended", "cancelled"; x and y the point
// as fractions of the screen's width and height, (0, 0) bottom left. A finger keeps its place
// between its events; "stationary" only says it is still held (its x and y are checked but not
// used). Each finger must begin before it moves and end before it begins again.
//
// An optional "pad" list drives a game controller the same way, each entry one of
//
//   {"t": 0.5, "connected": true}                  plugged in (false: unplugged)
//   {"t": 0.6, "button": "south", "down": true}    a button (names in input/Gamepad.h)
//   {"t": 0.7, "axis": "leftX", "value": 0.8}      an axis, sticks in [-1, 1] (y up), triggers [0, 1]
//
// with t non-decreasing through the list; buttons and axes need the pad plugged in.
//
// An optional "keys" list presses keys, as on a keyboard or the device's back button (pressed and
// released at t): {"t": 2.0, "key": "Escape"}, key one of W, A, S, D, Up, Down, Left, Right, R,
// Escape, Space, Return, Tab, t non-decreasing through the list.
//
// Anything else is refused with one line naming the file, the entry and the reason:
//   "run.json: touches[3].phase: finger 2 is not down here"
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "input/Gamepad.h"
#include "input/KeyCode.h"
#include "input/Touch.h"
#include "math/Types.h"

namespace engine {

struct TouchScriptEvent {
    double time = 0.0; // game seconds
    int32_t finger = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0.0f}; // fractions of the screen, (0, 0) bottom left
};

struct PadScriptEvent {
    enum class Kind : uint8_t { Connect, Button, Axis };
    double time = 0.0; // game seconds
    Kind kind = Kind::Connect;
    PadButton button = PadButton::South;
    PadAxis axis = PadAxis::LeftX;
    bool down = false; // Connect: plugged in; Button: pressed
    float value = 0.0f;
};

struct TouchScriptKeyPress {
    double time = 0.0; // game seconds
    KeyCode key = KeyCode::None;
};

class TouchScript {
public:
    static constexpr int32_t kMaxFinger = 999'999; // device and desktop fingers sit above this

    // On failure returns false with `error` set and leaves `out` unchanged; `source` names the
    // script in the error.
    static bool Parse(std::string_view json, std::string_view source, TouchScript& out, std::string& error);
    static bool LoadFile(const std::filesystem::path& path, TouchScript& out, std::string& error);

    std::span<const TouchScriptEvent> events() const { return events_; }
    std::span<const PadScriptEvent> padEvents() const { return pad_; }
    std::span<const TouchScriptKeyPress> keyPresses() const { return keys_; }
    bool empty() const { return events_.empty() && pad_.empty() && keys_.empty(); }

private:
    std::vector<TouchScriptEvent> events_;
    std::vector<PadScriptEvent> pad_;
    std::vector<TouchScriptKeyPress> keys_;
};

} // namespace engine
