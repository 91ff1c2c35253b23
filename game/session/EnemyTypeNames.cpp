/*
 * Converts enemy types to names and back through one table indexed by the enumerator's value, so
 * the table's order has to follow the enum.
 */
#include "session/EnemyTypeNames.h"

#include <array>

namespace {
constexpr std::array<const char*, 13> kNames = {
    "ELITE",       "ROLLER",       "HAMBERDER",           "TURRET",             "EYEBOT",    "GRUNT", "WASP",
    "HEAVY_DRONE", "ROCKET_ROBOT", "HEAVY_DRONE_MINIBOSS", "HAMBERDER_MINIBOSS", "TANK_BOSS", "COUNT"};
}

const char* ToString(E_ENEMY_TYPE type) {
    const auto i = static_cast<size_t>(type);
    return i < kNames.size() ? kNames[i] : "?";
}

std::optional<E_ENEMY_TYPE> EnemyTypeFromName(std::string_view name) {
    // The match is exact and case-sensitive: "grunt" finds nothing.
    for (size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return static_cast<E_ENEMY_TYPE>(i);
    return std::nullopt;
}
