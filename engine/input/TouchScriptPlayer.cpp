/*
 * Feeds a parsed script into a scripted source. Attach hooks Deliver to the source's frame
 * callback, and Deliver moves three independent cursors, one per list, past the entries that have
 * come due. The cursors only go forward, so each entry is sent once and a player runs its script a
 * single time.
 */
#include "input/TouchScriptPlayer.h"

#include "core/Time.h"
#include "input/Input.h"
#include "input/ScriptedInputSource.h"

namespace engine {

void TouchScriptPlayer::Deliver(ScriptedInputSource& source, double gameTime, Vec2 screen) {
    const auto events = script_.events();
    // One call can send several events: a step from 0.4 to 0.6 delivers those at 0.5 and 0.55.
    // Stopping at the first later time relies on the list being sorted.
    for (; next_ < events.size() && events[next_].time <= gameTime; ++next_) {
        const TouchScriptEvent& e = events[next_];
        const Vec2 pixels = e.position * screen;
        switch (e.phase) {
        case TouchPhase::Began:
            source.FingerDown(e.finger, pixels);
            break;
        case TouchPhase::Moved:
            source.FingerMove(e.finger, pixels);
            break;
        case TouchPhase::Stationary:
            break; // held where it is
        case TouchPhase::Ended:
            source.FingerUp(e.finger, pixels);
            break;
        case TouchPhase::Canceled:
            source.FingerCancel(e.finger);
            break;
        }
    }
    const auto pad = script_.padEvents();
    for (; nextPad_ < pad.size() && pad[nextPad_].time <= gameTime; ++nextPad_) {
        const PadScriptEvent& e = pad[nextPad_];
        switch (e.kind) {
        case PadScriptEvent::Kind::Connect: source.PadConnected(e.down); break;
        case PadScriptEvent::Kind::Button:
            if (e.down) source.PadButtonDown(e.button);
            else source.PadButtonUp(e.button);
            break;
        case PadScriptEvent::Kind::Axis: source.PadAxisTo(e.axis, e.value); break;
        }
    }
    const auto keys = script_.keyPresses();
    for (; nextKey_ < keys.size() && keys[nextKey_].time <= gameTime; ++nextKey_) {
        // Both halves go out in the same call, so no key stays held between calls.
        source.KeyDown(keys[nextKey_].key);
        source.KeyUp(keys[nextKey_].key);
    }
}

void TouchScriptPlayer::Attach(ScriptedInputSource& source) {
    // The callback keeps a raw this, so the player must not be moved while attached.
    source.SetFrameCallback(
        [this](ScriptedInputSource& s, uint64_t) { Deliver(s, Time::time(), Input::screenSize()); });
}

} // namespace engine
