#pragma once
// The autoplay pilot: plays a level through the touch list alone. Once attached to a scripted input
// source it runs at the start of every input poll: it reads the game (PilotSenses), decides
// (PilotBrain) and moves its fingers (PilotHands), so the frame's touches reach the game through the
// same input step, controls and interface as a player's. With BREACHLINE_PILOT_TRACE set in the
// environment it writes what it sees and wants once a game second to standard error.
#include <array>
#include <cstdint>

#include "pilot/PilotBrain.h"
#include "pilot/PilotHands.h"
#include "pilot/PilotSenses.h"
#include "pilot/PilotView.h"

namespace engine {
class ScriptedInputSource;
}

class Pilot {
public:
    Pilot();
    // The pilot must outlive the source's use of it.
    void Attach(engine::ScriptedInputSource& source);
    // One frame's decision and fingers.
    void Drive(engine::ScriptedInputSource& source);

    const PilotView& view() const { return view_; }
    uint64_t frames() const { return frames_; }

private:
    PilotSenses senses_;
    PilotBrain brain_;
    PilotHands hands_;
    PilotView view_;
    uint64_t frames_ = 0;
    bool trace_ = false;
    double nextTrace_ = 0;
    // Frames of the current fight by what held the trigger, written out when the room is cleared.
    std::array<uint32_t, static_cast<size_t>(PilotBrain::Why::Count)> whyFrames_{};
};
