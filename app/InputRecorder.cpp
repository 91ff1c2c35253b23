/*
 * Samples the input state once per poll into a sparse recording. Switches are taken from the
 * state's held, pressed and released queries, while the pointer and pad axes are compared with the
 * last values recorded. Frames where nothing is active or changed are counted but not stored.
 */
#include "InputRecorder.h"

#include "input/InputState.h"
#include "input/KeyCode.h"

namespace {

// Folds three queries into one bit set: a key pressed this frame and still held gives 1 | 2 = 3, a
// plain release gives 4. An idle switch adds no entry.
template <typename Held, typename Pressed, typename Released>
void AddSwitch(std::vector<RecordedSwitch>& out, int code, Held held, Pressed pressed, Released released) {
    uint8_t bits = 0;
    if (held(code)) bits |= RecordedSwitch::kHeld;
    if (pressed(code)) bits |= RecordedSwitch::kPressed;
    if (released(code)) bits |= RecordedSwitch::kReleased;
    if (bits) out.push_back({static_cast<uint8_t>(code), bits});
}

} // namespace

void InputRecorder::OnPollInput(engine::Runtime&) {
    Capture();
}

void InputRecorder::Capture() {
    RecordedFrame frame;
    // The count rises even when the frame is dropped below, so the stored indexes show the gaps.
    frame.index = recording_.frameCount++;
    frame.touches.assign(state_.touches().begin(), state_.touches().end());
    for (int k = 1; k < static_cast<int>(engine::KeyCode::Count); ++k) {
        const auto key = [](int c) { return static_cast<engine::KeyCode>(c); };
        AddSwitch(
            frame.keys, k, [&](int c) { return state_.GetKey(key(c)); },
            [&](int c) { return state_.GetKeyDown(key(c)); }, [&](int c) { return state_.GetKeyUp(key(c)); });
    }
    for (int b = 0; b < engine::kMouseButtonCount; ++b)
        AddSwitch(
            frame.buttons, b, [&](int c) { return state_.GetMouseButton(c); },
            [&](int c) { return state_.GetMouseButtonDown(c); },
            [&](int c) { return state_.GetMouseButtonUp(c); });
    // lastMouse_ starts at (0, 0), so a pointer resting there is no move.
    if (state_.mousePosition() != lastMouse_) {
        frame.mouseMoved = true;
        frame.mouse = lastMouse_ = state_.mousePosition();
    }
    if (state_.padConnectionChanged()) frame.padConnected = state_.padConnected() ? 1 : 0;
    for (int b = 0; b < static_cast<int>(engine::PadButton::Count); ++b) {
        const auto pad = [](int c) { return static_cast<engine::PadButton>(c); };
        AddSwitch(
            frame.padButtons, b, [&](int c) { return state_.GetPadButton(pad(c)); },
            [&](int c) { return state_.GetPadButtonDown(pad(c)); }, [&](int c) { return state_.GetPadButtonUp(pad(c)); });
    }
    for (size_t a = 0; a < lastAxes_.size(); ++a) {
        const float v = state_.GetPadAxis(static_cast<engine::PadAxis>(a));
        if (v != lastAxes_[a]) frame.padAxesChanged = true;
        frame.padAxes[a] = v;
    }
    if (frame.padAxesChanged) lastAxes_ = frame.padAxes;
    // A held key or resting finger keeps its frame stored, so a gap means nothing was down.
    if (!frame.touches.empty() || !frame.keys.empty() || !frame.buttons.empty() || frame.mouseMoved ||
        frame.padConnected >= 0 || !frame.padButtons.empty() || frame.padAxesChanged)
        recording_.frames.push_back(std::move(frame));
}
