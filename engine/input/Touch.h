#pragma once
// One finger on the screen as the game reads it. Positions are pixels with (0, 0) at the
// bottom-left corner of the screen, y up, the same space as the camera's screen points.
#include <cstdint>

#include "math/Types.h"

namespace engine {

enum class TouchPhase : uint8_t {
    Began,      // landed this frame
    Moved,      // moved since the last frame
    Stationary, // down, not moved since the last frame
    Ended,      // lifted this frame; gone from the list next frame
    Canceled,   // taken away by the system this frame; gone from the list next frame
};

struct Touch {
    int32_t fingerId = 0;    // stable while the finger is down; never -1 (the game's "free" mark)
    Vec2 position{0.0f};     // pixels
    Vec2 deltaPosition{0.0f}; // pixels moved since the last frame (zero on Began)
    TouchPhase phase = TouchPhase::Began;
};

} // namespace engine
