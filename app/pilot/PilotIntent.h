#pragma once
// What the pilot wants to do this frame, in world terms; PilotHands turns it into fingers.
#include "math/Types.h"

struct PilotIntent {
    engine::Vec3 move{0.0f}; // ground direction to walk, unit or zero
    engine::Vec3 aim{0.0f};  // ground direction to aim and fire along, unit or zero (no firing)
    bool dodge = false;      // move steps out of the way of something coming
    bool tap = false;        // tap the screen at tapPoint (pixels) this frame
    engine::Vec2 tapPoint{0.0f};
};
