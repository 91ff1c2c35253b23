#pragma once
// The keys the game and the desktop controls read. Letters name physical positions (a WASD layout
// works the same on any keyboard map).
#include <cstdint>

namespace engine {

enum class KeyCode : uint8_t {
    None,
    W,
    A,
    S,
    D,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    R,
    Escape, // also the device's back button
    Space,
    Return,
    Tab, // moves the focus through menus and the perk choice (added last: recordings number keys)
    Count
};

// Mouse buttons as Input::GetMouseButton numbers them.
enum MouseButton : int { kMouseLeft = 0, kMouseRight = 1, kMouseMiddle = 2, kMouseButtonCount = 3 };

} // namespace engine
