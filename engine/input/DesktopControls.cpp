#include "input/DesktopControls.h"

#include <glm/geometric.hpp>

#include "input/InputState.h"

namespace engine {

namespace {

Vec2 KeyDirection(const InputState& s, KeyCode up, KeyCode down, KeyCode left, KeyCode right) {
    Vec2 d(static_cast<float>(s.GetKey(right)) - static_cast<float>(s.GetKey(left)),
           static_cast<float>(s.GetKey(up)) - static_cast<float>(s.GetKey(down)));
    return d == Vec2(0.0f) ? d : glm::normalize(d);
}

// Holds a virtual finger at base + offset while `held`; lands it at the bare base first.
void DriveFinger(TouchTracker& t, int32_t id, bool held, Vec2 base, Vec2 offset) {
    if (!held) {
        if (t.IsDown(id)) t.Up(id);
        return;
    }
    if (!t.IsDown(id))
        t.Down(id, base);
    else
        t.Move(id, base + offset);
}

} // namespace

void DesktopControls::Update(InputState& state) {
    if (!enabled) return;
    TouchTracker& t = state.fingers();
    const Vec2 screen = state.screenSize();
    const Vec2 mouse = state.mousePosition();

    // The left button is a finger where the pointer is; a click within one frame still lands.
    if (state.GetMouseButtonDown(kMouseLeft) && !t.IsDown(kMouseFinger)) t.Down(kMouseFinger, mouse);
    if (t.IsDown(kMouseFinger)) {
        if (state.GetMouseButton(kMouseLeft))
            t.Move(kMouseFinger, mouse);
        else
            t.Up(kMouseFinger, mouse);
    }

    const float radius = keyDragRadius * screen.y;
    if (!sticks) {
        // Keys work the menu instead: fingers already down lift where they are.
        if (t.IsDown(kMoveFinger)) t.Up(kMoveFinger);
        if (t.IsDown(kAimFinger)) t.Up(kAimFinger);
        rightDragging_ = false;
        return;
    }
    Vec2 move = KeyDirection(state, KeyCode::W, KeyCode::S, KeyCode::A, KeyCode::D);
    DriveFinger(t, kMoveFinger, move != Vec2(0.0f), moveBase * screen, move * radius);

    // Aim: the right-button drag, measured from where it started, wins over the arrows.
    if (state.GetMouseButtonDown(kMouseRight) || (state.GetMouseButton(kMouseRight) && !rightDragging_)) {
        rightDragging_ = true;
        rightDragStart_ = mouse;
    }
    if (!state.GetMouseButton(kMouseRight)) rightDragging_ = false;
    Vec2 aim = KeyDirection(state, KeyCode::UpArrow, KeyCode::DownArrow, KeyCode::LeftArrow, KeyCode::RightArrow);
    Vec2 aimOffset = rightDragging_ ? mouse - rightDragStart_ : aim * radius;
    DriveFinger(t, kAimFinger, rightDragging_ || aim != Vec2(0.0f), aimBase * screen, aimOffset);
}

} // namespace engine
