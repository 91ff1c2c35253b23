/*
 * Converts perks to their member names and back through one table, whose index is the perk's
 * value.
 */
#include "progression/E_PERK.h"

#include <array>

namespace {
// The order must follow the enum values, and "COUNT" must stay last because PerkName falls back to
// the last entry.
constexpr std::array<std::string_view, 23> kNames = {
    "SHIELD_CAPACITY", "WEAPON_SPREAD",   "DUAL_WIELD",     "FIRE_RATE",      "HEALTH_CAPACITY",
    "DAMAGE",          "SHIELD_REGEN",    "HEALTH_LEECH",   "RELOAD_SPEED",   "WEAPON_CAPACITY",
    "MOVEMENT_SPEED",  "ENEMY_PIERCING",  "ENEMY_CHAINING", "WALL_RICOCHET",  "WEAPON_BURN",
    "WEAPON_FREEZE",   "WEAPON_ELECTRIC", "WEAPON_POISON",  "WEAPON_ENERGY",  "WEAPON_CHOKE",
    "WEAPON_RANGE",    "CRIT_PROBABILITY", "COUNT"};
} // namespace

std::string_view PerkName(E_PERK perk) {
    // A negative value wraps to a huge index, so the single bound check below rejects it too.
    const auto i = static_cast<size_t>(static_cast<int32_t>(perk));
    return i < kNames.size() ? kNames[i] : kNames.back();
}

std::optional<E_PERK> PerkFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<E_PERK>(i);
    return std::nullopt;
}
