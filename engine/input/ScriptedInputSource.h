#pragma once
// Input fed by code: tests and the autoplay pilot queue fingers, keys and mouse events, and the next
// poll delivers them in order. A frame callback, run at the start of each poll, lets a pilot decide
// the frame's input while the runtime steps on its own.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "input/Gamepad.h"
#include "input/InputSource.h"
#include "input/KeyCode.h"
#include "math/Types.h"

namespace engine {

class ScriptedInputSource : public InputSource {
public:
    using FrameCallback = std::function<void(ScriptedInputSource&, uint64_t pollIndex)>;

    // Room for a busy frame's events from the start, so that a pilot's first touch in a fight does
    // not grow the queue.
    ScriptedInputSource() { queue_.reserve(kQueuedAhead); }

    void FingerDown(int32_t fingerId, Vec2 pixels);
    void FingerMove(int32_t fingerId, Vec2 pixels);
    void FingerUp(int32_t fingerId, Vec2 pixels);
    void FingerCancel(int32_t fingerId);
    void KeyDown(KeyCode key) { Push({Kind::Key, key, 0, true, {}}); }
    void KeyUp(KeyCode key) { Push({Kind::Key, key, 0, false, {}}); }
    void MouseMove(Vec2 pixels) { Push({Kind::MouseMove, KeyCode::None, 0, false, pixels}); }
    void MouseButtonDown(int button) { Push({Kind::MouseButton, KeyCode::None, button, true, {}}); }
    void MouseButtonUp(int button) { Push({Kind::MouseButton, KeyCode::None, button, false, {}}); }
    void SetScreenSize(Vec2 pixels) { Push({Kind::Screen, KeyCode::None, 0, false, pixels}); }
    void PadConnected(bool connected) { Push({Kind::PadConnect, KeyCode::None, 0, connected, {}}); }
    void PadButtonDown(PadButton b) { Push({Kind::PadButton, KeyCode::None, static_cast<int32_t>(b), true, {}}); }
    void PadButtonUp(PadButton b) { Push({Kind::PadButton, KeyCode::None, static_cast<int32_t>(b), false, {}}); }
    void PadAxisTo(PadAxis a, float value) {
        Push({Kind::PadAxis, KeyCode::None, static_cast<int32_t>(a), false, Vec2(value, 0.0f)});
    }
    void SetFrameCallback(FrameCallback callback) { callback_ = std::move(callback); }

    void Poll(InputState& state) override;

private:
    enum class Kind : uint8_t {
        FingerDown, FingerMove, FingerUp, FingerCancel, Key, MouseMove, MouseButton, Screen,
        PadConnect, PadButton, PadAxis
    };
    struct Event {
        Kind kind;
        KeyCode key;
        int32_t id; // finger id, mouse button, pad button or pad axis
        bool down;
        Vec2 position; // a pad axis's value in x
    };
    void Push(const Event& e) { queue_.push_back(e); }
    static constexpr size_t kQueuedAhead = 32;

    std::vector<Event> queue_;
    FrameCallback callback_;
    uint64_t polls_ = 0;
};

} // namespace engine
