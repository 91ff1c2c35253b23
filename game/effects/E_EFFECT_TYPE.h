#pragma once
// The effects that can be asked for by type (impacts, pick-up bursts). Projectile templates pick two
// of them: one for hitting a combatant, one for hitting the world.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class E_EFFECT_TYPE : int32_t {
    NONE = 0,
    BASIC_IMPACT_ENEMY = 1,
    BASIC_IMPACT_WORLD = 2,
    LASER_IMPACT_ENEMY = 3,
    LASER_IMPACT_WORLD = 4,
    SLOW_SMALL_IMPACT_ENEMY = 5,
    SLOW_SMALL_IMPACT_WORLD = 6,
    SLOW_MEDIUM_IMPACT_ENEMY = 7,
    SLOW_MEDIUM_IMPACT_WORLD = 8,
    SLOW_LARGE_IMPACT_ENEMY = 9,
    SLOW_LARGE_IMPACT_WORLD = 10,
    ROCKET_IMPACT_ENEMY = 11,
    ROCKET_IMPACT_WORLD = 12,
    ELITE_IMPACT_PLAYER = 13,
    ELITE_IMPACT_WORLD = 14,
    PHYSICAL_IMPACT = 15,
    XP_GAIN = 16,
    HEALTH_GAIN = 17,
    TANK_BULLET_PLAYER = 18,
    TANK_BULLET_WORLD = 19,
};

// Member name as content and log lines spell it; "" for a value outside the table.
std::string_view EffectTypeName(E_EFFECT_TYPE type);
// Every member with its name, in value order (for the content registration).
const std::vector<std::pair<std::string, E_EFFECT_TYPE>>& EffectTypeMembers();
