#pragma once
// What the game reads of input this frame: the touch list, keys, mouse and screen size. It reads the
// state of the current input system; without one everything reads as idle.
#include <cstdint>
#include <span>

#include "input/Gamepad.h"
#include "input/KeyCode.h"
#include "input/Touch.h"
#include "math/Types.h"

namespace engine {

class InputState;

class Input {
public:
    static int touchCount();
    // The i-th touch of this frame, in landing order. An index out of range is a programming error:
    // it asserts in debug builds and reads a default touch otherwise.
    static Touch GetTouch(int index);
    static std::span<const Touch> touches();

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key); // pressed this frame
    static bool GetKeyUp(KeyCode key);   // released this frame
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static bool padConnected();
    static bool padConnectionChanged(); // plugged in or out this frame
    static bool GetPadButton(PadButton button);
    static bool GetPadButtonDown(PadButton button);
    static float GetPadAxis(PadAxis axis);
    static Vec2 mousePosition(); // pixels, (0, 0) bottom left
    static Vec2 screenSize();    // pixels
    static int screenWidth();
    static int screenHeight();

    // The state read above; the input system installs its own while it lives.
    static void SetCurrent(const InputState* state);
    static const InputState& current();
};

} // namespace engine
