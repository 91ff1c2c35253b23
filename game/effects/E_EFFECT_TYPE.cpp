/*
 * Turns effect types into names, and lists name and value pairs, from one table indexed by enum
 * value.
 */
#include "effects/E_EFFECT_TYPE.h"

#include <array>

namespace {
// Position is the value: entry 5 names SLOW_SMALL_IMPACT_ENEMY = 5, so the order must follow the
// enum.
constexpr std::array<std::string_view, 20> kNames{
    "NONE",
    "BASIC_IMPACT_ENEMY",
    "BASIC_IMPACT_WORLD",
    "LASER_IMPACT_ENEMY",
    "LASER_IMPACT_WORLD",
    "SLOW_SMALL_IMPACT_ENEMY",
    "SLOW_SMALL_IMPACT_WORLD",
    "SLOW_MEDIUM_IMPACT_ENEMY",
    "SLOW_MEDIUM_IMPACT_WORLD",
    "SLOW_LARGE_IMPACT_ENEMY",
    "SLOW_LARGE_IMPACT_WORLD",
    "ROCKET_IMPACT_ENEMY",
    "ROCKET_IMPACT_WORLD",
    "ELITE_IMPACT_PLAYER",
    "ELITE_IMPACT_WORLD",
    "PHYSICAL_IMPACT",
    "XP_GAIN",
    "HEALTH_GAIN",
    "TANK_BULLET_PLAYER",
    "TANK_BULLET_WORLD",
};
} // namespace

std::string_view EffectTypeName(E_EFFECT_TYPE type) {
    // A negative value wraps to a huge size_t, so one comparison rejects both -1 and 20.
    const auto i = static_cast<size_t>(type);
    return i < kNames.size() ? kNames[i] : std::string_view();
}

const std::vector<std::pair<std::string, E_EFFECT_TYPE>>& EffectTypeMembers() {
    static const std::vector<std::pair<std::string, E_EFFECT_TYPE>> members = [] {
        std::vector<std::pair<std::string, E_EFFECT_TYPE>> m;
        for (size_t i = 0; i < kNames.size(); ++i) m.emplace_back(std::string(kNames[i]), static_cast<E_EFFECT_TYPE>(i));
        return m;
    }();
    return members;
}
