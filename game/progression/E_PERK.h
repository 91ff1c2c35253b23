#pragma once
// The run's perks. Values are stable: content and the report name them by member name.
#include <cstdint>
#include <optional>
#include <string_view>

enum class E_PERK : int32_t {
    SHIELD_CAPACITY = 0,
    WEAPON_SPREAD = 1,
    DUAL_WIELD = 2,
    FIRE_RATE = 3,
    HEALTH_CAPACITY = 4,
    DAMAGE = 5,
    SHIELD_REGEN = 6,
    HEALTH_LEECH = 7,
    RELOAD_SPEED = 8,
    WEAPON_CAPACITY = 9,
    MOVEMENT_SPEED = 10,
    ENEMY_PIERCING = 11,
    ENEMY_CHAINING = 12,
    WALL_RICOCHET = 13,
    WEAPON_BURN = 14,
    WEAPON_FREEZE = 15,
    WEAPON_ELECTRIC = 16,
    WEAPON_POISON = 17,
    WEAPON_ENERGY = 18,
    WEAPON_CHOKE = 19,
    WEAPON_RANGE = 20,
    CRIT_PROBABILITY = 21,
    COUNT = 22, // an empty slot of an offer
};

// The member name ("FIRE_RATE"); "COUNT" for values outside the table.
std::string_view PerkName(E_PERK perk);
// The perk named exactly `name`, or nothing.
std::optional<E_PERK> PerkFromName(std::string_view name);
