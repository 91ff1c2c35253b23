#pragma once
// A weapon's firing statistics as plain values: what its five 1-100 ratings and the run's perks make
// of it. One function computes them, for the gun in hand and for the perk cards' previews alike.
#include <cstdint>
#include <span>

enum class E_PERK : int32_t; // the run's perks (progression)

// The weapon's ratings, meaningful in [1, 100].
struct WeaponRatings {
    int32_t damageStat = 1, fireRateStat = 1, capacityStat = 1, reloadSpeedStat = 1, rangeStat = 1;
};

struct WeaponStats {
    int32_t damage = 0;       // per bullet
    float attackPeriod = 0;   // game seconds between volleys
    float range = 0;          // units
    int32_t capacity = 0;     // rounds
    float reloadPeriod = 0;   // game seconds
    int32_t spreadShots = 1;  // bullets per volley
    float spreadAngle = 0;    // degrees either side of the aim
    float critProbability = 0; // [0, 1]
    bool pierce = false;
    int32_t chain = 0;        // chain jumps per bullet
    bool ricochet = false;

    // Rating t = InverseLerp(1, 100, rating) gives the base value; each matching perk in pick order
    // adjusts it, then the dual-wield factor. An unowned weapon (owned false) ignores the perks.
    static WeaponStats Compute(const WeaponRatings& ratings, std::span<const E_PERK> perks, bool owned = true);
};
