#pragma once
// What the keys and the pad say to a menu this frame: move the focus to the next or previous
// control, pick the focused one, or go back. Tab, Down and Right (and the pad's d-pad or left stick
// pushed down or right) move forward; Up and Left back; Return, Space or the pad's south button
// pick (the menu controller reads the back key and the pad's east and start buttons). A stick counts once each time it is pushed past
// kStickPush and again only after it has come back inside kStickRelease.
#include <cstdint>

class MenuNavigation {
public:
    static constexpr float kStickPush = 0.6f;
    static constexpr float kStickRelease = 0.3f;

    // +1, -1 or 0.
    static int Step();
    static bool Confirm();

private:
    static void Update();
    static inline uint64_t frame_ = UINT64_MAX;
    static inline int step_ = 0;
    static inline bool stickHeld_ = false;
};
