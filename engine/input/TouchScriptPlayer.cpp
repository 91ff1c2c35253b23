#include "input/TouchScriptPlayer.h"

#include "core/Time.h"
#include "input/Input.h"
#include "input/ScriptedInputSource.h"

namespace engine {

void TouchScriptPlayer::Deliver(ScriptedInputSource& source, double gameTime, Vec2 screen) {
    const auto events = script_.events();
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
}

void TouchScriptPlayer::Attach(ScriptedInputSource& source) {
    source.SetFrameCallback(
        [this](ScriptedInputSource& s, uint64_t) { Deliver(s, Time::time(), Input::screenSize()); });
}

} // namespace engine
