/*
 * Feeds a recording into the input state, one recorded frame index per poll. Poll counts its calls
 * and uses an entry when its index equals that count; a frame without an entry sets just the
 * screen size. Touches are passed on by phase, while keys and buttons go through Replay, which
 * sends the changes that lead from the current state to the recorded flags.
 */
#include "ReplayInputSource.h"

#include "input/InputState.h"
#include "input/KeyCode.h"

namespace {

// Drives one switch from its state before the poll to the recorded flags, in the order the device
// would have sent them (a release before a press when it was already held).
template <typename Read, typename Write> void Replay(const RecordedSwitch& s, Read held, Write set) {
    const bool wantHeld = s.bits & RecordedSwitch::kHeld;
    const bool pressed = s.bits & RecordedSwitch::kPressed;
    const bool released = s.bits & RecordedSwitch::kReleased;
    bool cur = held();
    // A held key with all three flags goes up, then down again, and stays down. A key that was up,
    // with pressed and released but not held, goes down and then up, so a tap within one frame is
    // kept.
    if (released && cur) set(cur = false);
    if (pressed && !cur) set(cur = true);
    if (released && cur && !wantHeld) set(cur = false);
    if (cur != wantHeld) set(wantHeld);
}

} // namespace

void ReplayInputSource::Poll(engine::InputState& state) {
    const uint64_t frame = polls_++;
    state.SetScreenSize(recording_.screen);
    // Entries must be in rising index order: one whose index has already passed would not match
    // again and would block those after it.
    if (next_ >= recording_.frames.size() || recording_.frames[next_].index != frame) return;
    const RecordedFrame& f = recording_.frames[next_++];
    for (const engine::Touch& t : f.touches) {
        switch (t.phase) {
        case engine::TouchPhase::Began:
            state.fingers().Down(t.fingerId, t.position);
            break;
        case engine::TouchPhase::Moved:
            state.fingers().Move(t.fingerId, t.position);
            break;
        case engine::TouchPhase::Stationary:
            break;
        case engine::TouchPhase::Ended:
            state.fingers().Up(t.fingerId, t.position);
            break;
        case engine::TouchPhase::Canceled:
            state.fingers().Cancel(t.fingerId);
            break;
        }
    }
    for (const RecordedSwitch& s : f.keys) {
        const auto key = static_cast<engine::KeyCode>(s.code);
        Replay(
            s, [&] { return state.GetKey(key); }, [&](bool down) { state.SetKey(key, down); });
    }
    for (const RecordedSwitch& s : f.buttons)
        Replay(
            s, [&] { return state.GetMouseButton(s.code); },
            [&](bool down) { state.SetMouseButton(s.code, down); });
    if (f.mouseMoved) state.SetMousePosition(f.mouse);
    if (f.padConnected >= 0) state.SetPadConnected(f.padConnected == 1);
    for (const RecordedSwitch& s : f.padButtons) {
        const auto b = static_cast<engine::PadButton>(s.code);
        Replay(
            s, [&] { return state.GetPadButton(b); }, [&](bool down) { state.SetPadButton(b, down); });
    }
    if (f.padAxesChanged)
        for (size_t a = 0; a < f.padAxes.size(); ++a) state.SetPadAxis(static_cast<engine::PadAxis>(a), f.padAxes[a]);
}
