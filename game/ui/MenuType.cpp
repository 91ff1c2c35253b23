/*
 * Turns menu types into names and back through one table, whose order must match the enum's
 * values.
 */
#include "ui/MenuType.h"

#include <array>

namespace {
constexpr std::array<std::string_view, 7> kNames{"WORLD_MAP", "OPTIONS", "DEATH", "FEEDBACK", "LOADING", "PAUSE", "LENGTH"};
}

std::string_view MenuTypeName(MenuType type) {
    // A negative value becomes a huge index here, so it too yields "LENGTH".
    const auto i = static_cast<size_t>(type);
    return i < kNames.size() ? kNames[i] : std::string_view("LENGTH");
}

std::optional<MenuType> ParseMenuType(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<MenuType>(i);
    return std::nullopt;
}
