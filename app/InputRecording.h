#pragma once
// The inputs of one run, frame by frame, exactly as the game read them after each frame's input
// step: the touch list, the keys and mouse buttons (held, pressed this frame, released this frame)
// and the mouse position; with what else the run depends on: the session name, the level, the frame
// time and the screen size. `--record FILE` writes one and `--replay FILE` plays it back.
//
//   {"format": "breachline-input", "version": 1, "sessionName": "ABCD", "level": 0,
//    "frameTime": 0.016666668, "screen": [1280, 720], "frameCount": 5400,
//    "frames": [{"f": 12, "touches": [[7, "began", 640.0, 200.5]], "keys": [[9, 3]],
//                "buttons": [[0, 1]], "mouse": [640.0, 200.5]}, ...]}
//
// Optional: "checkpoints": {"every": 60, "hashes": ["16 hex digits", ...]}, the run's checkpoint hash
// (RunWitness::CheckpointHash) after frames every-1, 2*every-1, ...; and "stateHash", the run's state
// hash at the level end. A replay compares them as it goes and names the first frame that differs.
//
// Frames with nothing to say are left out; "f" is the frame's index from 0, strictly increasing and
// below frameCount. A touch is [finger id, phase, x, y] in pixels ((0, 0) bottom left); a key or
// button is [code, bits] with bit 0 held, bit 1 pressed, bit 2 released (codes are KeyCode values
// and mouse button numbers); "mouse" is given on the frames where the pointer moved. A game
// controller adds "padConnected" (true or false, on the frames it was plugged in or out),
// "padButtons" ([code, bits] with PadButton codes) and "padAxes" (all six axes, on the frames one
// changed). "options" holds the game options in force when the run started, as the report gives
// them; a recording without it plays with the defaults. "arena" ("GRUNT:2", as --arena takes it)
// makes the run one arena of the level instead of the whole level. Any other
// shape, or another format version, is refused with one line naming the file, the place and the
// reason.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "input/Gamepad.h"
#include "input/Touch.h"
#include "math/Types.h"
#include "services/GameOptions.h"
#include "session/E_ENEMY_TYPE.h"

struct RecordedSwitch {
    uint8_t code = 0; // KeyCode value, or mouse button number
    uint8_t bits = 0; // kHeld | kPressed | kReleased
    static constexpr uint8_t kHeld = 1, kPressed = 2, kReleased = 4;
    bool operator==(const RecordedSwitch&) const = default;
};

struct RecordedFrame {
    uint64_t index = 0;
    std::vector<engine::Touch> touches; // the frame's touch list, in landing order
    std::vector<RecordedSwitch> keys;
    std::vector<RecordedSwitch> buttons;
    bool mouseMoved = false;
    engine::Vec2 mouse{0.0f}; // pixels, when mouseMoved
    int8_t padConnected = -1; // 0 or 1 on a frame the pad was unplugged or plugged in, else -1
    std::vector<RecordedSwitch> padButtons;
    bool padAxesChanged = false;
    std::array<float, static_cast<size_t>(engine::PadAxis::Count)> padAxes{}; // when padAxesChanged
};

class InputRecording {
public:
    static constexpr int kVersion = 1;
    static constexpr std::string_view kFormat = "breachline-input";

    std::string sessionName;
    int32_t level = 0;           // level node id; -1: the run stayed on the world map
    float frameTime = 1.0f / 60; // game seconds per frame
    engine::Vec2 screen{1280.0f, 720.0f};
    uint64_t frameCount = 0; // frames the run lasted
    GameOptions options;     // in force at the start (the defaults for a recording without them)
    std::vector<E_ENEMY_TYPE> arena; // --arena's enemies; empty: the whole level
    std::vector<RecordedFrame> frames;
    static constexpr uint32_t kCheckpointEvery = 60; // frames between checkpoint hashes
    uint32_t checkpointEvery = kCheckpointEvery;
    std::vector<std::string> checkpoints; // hash after frame (i + 1) * checkpointEvery - 1
    std::string stateHash;                // empty: the level did not end

    // On failure returns false with `error` set ("run.rec: frames[3].touches[0]: ...") and leaves
    // `out` unchanged; `source` names the recording in the error.
    static bool Parse(std::string_view text, std::string_view source, InputRecording& out,
                      std::string& error);
    static bool LoadFile(const std::filesystem::path& path, InputRecording& out, std::string& error);
    std::string ToJson() const;
    // Written whole to a temporary file beside `path`, then renamed over it.
    bool SaveFile(const std::filesystem::path& path, std::string& error) const;

    // The frames' inputs only (the run's parameters aside): what a replay must reproduce.
    bool SameInputs(const InputRecording& other) const;
};
