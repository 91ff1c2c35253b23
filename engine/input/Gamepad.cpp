/*
 * Translates controller buttons and axes to their script names and back, using two tables indexed
 * by enum value; parsing is a linear search of the same tables.
 */
#include "input/Gamepad.h"

#include <array>

namespace engine {

namespace {
// Must follow the order of PadButton: "dpadUp" sits at index 8, the value of DPadUp. A name left
// out still compiles and leaves an empty last entry.
constexpr std::array<std::string_view, static_cast<size_t>(PadButton::Count)> kButtons{
    "south", "east", "west", "north", "back", "start", "leftShoulder", "rightShoulder",
    "dpadUp", "dpadDown", "dpadLeft", "dpadRight"};
constexpr std::array<std::string_view, static_cast<size_t>(PadAxis::Count)> kAxes{
    "leftX", "leftY", "rightX", "rightY", "leftTrigger", "rightTrigger"};
} // namespace

std::string_view PadButtonName(PadButton button) {
    const auto i = static_cast<size_t>(button);
    // Count and larger values give an empty name.
    return i < kButtons.size() ? kButtons[i] : std::string_view();
}

// Matches exactly, case included: "south" is found, "South" is not.
std::optional<PadButton> ParsePadButton(std::string_view name) {
    for (size_t i = 0; i < kButtons.size(); ++i)
        if (kButtons[i] == name) return static_cast<PadButton>(i);
    return std::nullopt;
}

std::string_view PadAxisName(PadAxis axis) {
    const auto i = static_cast<size_t>(axis);
    return i < kAxes.size() ? kAxes[i] : std::string_view();
}

std::optional<PadAxis> ParsePadAxis(std::string_view name) {
    for (size_t i = 0; i < kAxes.size(); ++i)
        if (kAxes[i] == name) return static_cast<PadAxis>(i);
    return std::nullopt;
}

} // namespace engine
