#pragma once
// Turns a PilotIntent into fingers on the screen, the way a thumb works the floating sticks: the
// movement finger lands on the left half at kMoveBase and, from the next frame on, drags from there
// in the screen direction that the controls read back as the wanted ground direction; the aim finger
// does the same on the right half (held down means firing); a tap is a third finger, down one frame
// and up the next. A stick with nothing to do lifts its finger.
#include <cstdint>

#include "math/Types.h"
#include "pilot/OneThumbRhythm.h"
#include "pilot/PilotIntent.h"

namespace engine {
class ScriptedInputSource;
}

class PilotHands {
public:
    static constexpr int32_t kMoveFinger = 101;
    static constexpr int32_t kAimFinger = 102;
    static constexpr int32_t kTapFinger = 103;
    static constexpr float kDrag = 0.1f; // drag length, fraction of the screen height
    // With auto-fire: the pilot stands to shoot targets nearer than this share of the weapon's range
    // (the brain fights from about 0.6 of it; a reach at that distance would flip every other step).
    static constexpr float kOneThumbReach = 0.9f;

    static constexpr engine::Vec2 kMoveBase{0.2f, 0.3f}; // fractions of the screen
    static constexpr engine::Vec2 kAimBase{0.8f, 0.3f};

    void Act(const PilotIntent& intent, engine::Vec2 screen, engine::ScriptedInputSource& source);
    // Lifts every finger that is down.
    void Release(engine::ScriptedInputSource& source);

    // The screen drag (pixels, unit length) from `basePixel` that the controls read as the ground
    // direction `direction`: through the main camera when there is one, else x right and z up.
    static engine::Vec2 ScreenDirection(engine::Vec2 basePixel, engine::Vec3 direction);

private:
    struct Stick {
        int32_t finger;
        bool down = false;
        bool dragging = false; // landed on an earlier frame
        engine::Vec2 at{0.0f}; // pixels
    };
    static void Work(Stick& stick, engine::Vec2 base, engine::Vec3 direction, float drag,
                     engine::ScriptedInputSource& source);

    Stick move_{kMoveFinger};
    Stick aim_{kAimFinger};
    OneThumbRhythm rhythm_;
    bool tapDown_ = false;
    engine::Vec2 tapAt_{0.0f};
};
