#pragma once
// Plays a touch script into a scripted source: at each poll, every event whose time has come (game
// time at or past its t) becomes a finger event in pixels of the current screen size, or a pad
// event.
#include <cstddef>

#include "input/TouchScript.h"
#include "math/Types.h"

namespace engine {

class ScriptedInputSource;

class TouchScriptPlayer {
public:
    explicit TouchScriptPlayer(TouchScript script) : script_(std::move(script)) {}

    // Queues the events due by `gameTime` (seconds) on `source`, for a screen of `screen` pixels.
    void Deliver(ScriptedInputSource& source, double gameTime, Vec2 screen);
    // Makes `source` call Deliver at each of its polls with the current game time and Input's
    // screen size. The player must outlive the source's use of it.
    void Attach(ScriptedInputSource& source);

    bool finished() const {
        return next_ >= script_.events().size() && nextPad_ >= script_.padEvents().size() &&
               nextKey_ >= script_.keyPresses().size();
    }
    size_t delivered() const { return next_; }

private:
    TouchScript script_;
    size_t next_ = 0;
    size_t nextPad_ = 0;
    size_t nextKey_ = 0;
};

} // namespace engine
