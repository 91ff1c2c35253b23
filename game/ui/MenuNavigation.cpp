/*
 * Turns keys, d-pad and left stick into one step per frame, held in static state that all callers
 * share. The first Step call of a frame reads the input and later ones get the same value; Confirm
 * asks the input directly and needs no refresh.
 */
#include "ui/MenuNavigation.h"

#include <cmath>

#include "core/Time.h"
#include "input/Input.h"

using engine::Input;
using engine::KeyCode;
using engine::PadAxis;
using engine::PadButton;

void MenuNavigation::Update() {
    // Read once per frame, whoever asks first, so the stick's edge is seen by every reader.
    const uint64_t frame = engine::Time::frameCount();
    if (frame == frame_) return;
    frame_ = frame;
    int step = 0;
    if (Input::GetKeyDown(KeyCode::Tab) || Input::GetKeyDown(KeyCode::DownArrow) || Input::GetKeyDown(KeyCode::RightArrow) ||
        Input::GetPadButtonDown(PadButton::DPadDown) || Input::GetPadButtonDown(PadButton::DPadRight))
        step = 1;
    else if (Input::GetKeyDown(KeyCode::UpArrow) || Input::GetKeyDown(KeyCode::LeftArrow) ||
             Input::GetPadButtonDown(PadButton::DPadUp) || Input::GetPadButtonDown(PadButton::DPadLeft))
        step = -1;
    const float x = Input::GetPadAxis(PadAxis::LeftX), y = Input::GetPadAxis(PadAxis::LeftY);
    const float reach = std::max(std::fabs(x), std::fabs(y));
    // The latch is set even when a key already gave the step, so the same push cannot count a
    // frame later. Readings of 0.7, 0.5 and 0.2 step once at 0.7, stay held at 0.5 and let go at
    // 0.2.
    if (!stickHeld_ && reach >= kStickPush) {
        stickHeld_ = true;
        // The stronger direction decides: down or right is forward.
        if (step == 0) step = std::fabs(y) >= std::fabs(x) ? (y < 0 ? 1 : -1) : (x > 0 ? 1 : -1);
    } else if (stickHeld_ && reach < kStickRelease) {
        stickHeld_ = false;
    }
    step_ = step;
}

int MenuNavigation::Step() {
    Update();
    return step_;
}

bool MenuNavigation::Confirm() {
    return Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::Space) ||
           Input::GetPadButtonDown(PadButton::South);
}
