#pragma once
// One game controller, read as a standard layout: two sticks, two triggers, four face buttons
// named by position (South is the bottom one), two shoulders, the d-pad, back and start. Axes are
// in [-1, 1] with x to the right and y up (the device's y is flipped); triggers in [0, 1].
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

enum class PadButton : uint8_t {
    South,
    East,
    West,
    North,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
    Count
};

enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

// Script and recording names: "south", "start", "leftShoulder", "dpadUp"; "leftX", "rightTrigger".
std::string_view PadButtonName(PadButton button);
std::optional<PadButton> ParsePadButton(std::string_view name);
std::string_view PadAxisName(PadAxis axis);
std::optional<PadAxis> ParsePadAxis(std::string_view name);

} // namespace engine
