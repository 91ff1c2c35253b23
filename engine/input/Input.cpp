/*
 * Forwards static reads to the InputState last installed through SetCurrent, or to a shared idle
 * state when there is none. Callers therefore need no null check, even before an input system
 * exists. The pointer is borrowed, so whoever installs a state must replace or clear it before
 * that state dies.
 */
#include "input/Input.h"

#include <cassert>
#include <cmath>

#include "input/InputState.h"

namespace engine {

namespace {
const InputState* g_current = nullptr;

// Built on first use and never written, so it keeps InputState's defaults: nothing held, no
// touches, a 1280 by 720 screen.
const InputState& Idle() {
    static const InputState idle;
    return idle;
}
} // namespace

void Input::SetCurrent(const InputState* state) { g_current = state; }
const InputState& Input::current() { return g_current ? *g_current : Idle(); }

int Input::touchCount() { return static_cast<int>(current().touches().size()); }

Touch Input::GetTouch(int index) {
    auto list = current().touches();
    assert(index >= 0 && static_cast<size_t>(index) < list.size() && "Input::GetTouch index out of range");
    // Tested again because assert vanishes under NDEBUG; index 0 of an empty list then gives a
    // default touch.
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return Touch{};
    return list[static_cast<size_t>(index)];
}

std::span<const Touch> Input::touches() { return current().touches(); }
bool Input::GetKey(KeyCode key) { return current().GetKey(key); }
bool Input::GetKeyDown(KeyCode key) { return current().GetKeyDown(key); }
bool Input::GetKeyUp(KeyCode key) { return current().GetKeyUp(key); }
bool Input::GetMouseButton(int button) { return current().GetMouseButton(button); }
bool Input::GetMouseButtonDown(int button) { return current().GetMouseButtonDown(button); }
bool Input::GetMouseButtonUp(int button) { return current().GetMouseButtonUp(button); }
bool Input::padConnected() { return current().padConnected(); }
bool Input::padConnectionChanged() { return current().padConnectionChanged(); }
bool Input::GetPadButton(PadButton button) { return current().GetPadButton(button); }
bool Input::GetPadButtonDown(PadButton button) { return current().GetPadButtonDown(button); }
float Input::GetPadAxis(PadAxis axis) { return current().GetPadAxis(axis); }
Vec2 Input::mousePosition() { return current().mousePosition(); }
Vec2 Input::screenSize() { return current().screenSize(); }
// Rounds to the nearest pixel, where a bare cast would cut 1279.6 down to 1279.
int Input::screenWidth() { return static_cast<int>(std::lround(current().screenSize().x)); }
int Input::screenHeight() { return static_cast<int>(std::lround(current().screenSize().y)); }

} // namespace engine
