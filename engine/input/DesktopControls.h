#pragma once
// Desktop play through the touch list: the left mouse button is one finger at the pointer; WASD
// holds a virtual finger on the left part of the screen (the movement stick) and the arrow keys or
// a right-button drag hold one on the right part (the aim stick). A virtual finger lands at its
// stick's base on the first frame and moves on the next, so the game's stick logic sees the same
// land-then-drag a thumb gives.
#include <cstdint>

#include "math/Types.h"

namespace engine {

class InputState;

class DesktopControls {
public:
    // Finger ids of the virtual fingers, far above any device finger.
    static constexpr int32_t kMouseFinger = 1'000'000;
    static constexpr int32_t kMoveFinger = 1'000'001;
    static constexpr int32_t kAimFinger = 1'000'002;

    bool enabled = true;
    // Off while a menu has the keys (arrows move its focus): WASD, the arrows and the right button
    // then hold no stick fingers; the left button stays a finger.
    bool sticks = true;
    Vec2 moveBase{0.2f, 0.3f};  // movement stick's landing point, fraction of screen width/height
    Vec2 aimBase{0.8f, 0.3f};   // aim stick's landing point, fraction of screen width/height
    float keyDragRadius = 0.1f; // how far a key drags its finger, fraction of screen height, (0, 0.5]

    // Reads this frame's keys and mouse from `state` and moves the virtual fingers in its tracker.
    void Update(InputState& state);

private:
    bool rightDragging_ = false;
    Vec2 rightDragStart_{0.0f}; // pixels
};

} // namespace engine
