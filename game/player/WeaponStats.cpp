/*
 * Turns ratings and a perk list into finished firing statistics, keeping no state of its own. Each
 * rating becomes a fraction that picks a point between two Weapon bounds; repeats of a perk then
 * stack, and DUAL_WIELD applies once after them. Pierce, chain and ricochet come from the perks
 * alone.
 */
#include "player/WeaponStats.h"

#include <algorithm>

#include "math/MathUtil.h"
#include "player/Weapon.h"
#include "progression/E_PERK.h"

using engine::MathUtil;

namespace {
float RatingT(int32_t rating) {
    return MathUtil::InverseLerp(static_cast<float>(Weapon::minStatValue), static_cast<float>(Weapon::maxStatValue),
                                 static_cast<float>(rating));
}
bool Has(std::span<const E_PERK> perks, E_PERK perk) { return std::find(perks.begin(), perks.end(), perk) != perks.end(); }
} // namespace

WeaponStats WeaponStats::Compute(const WeaponRatings& r, std::span<const E_PERK> perks, bool owned) {
    if (!owned) perks = {};
    const bool dual = Has(perks, E_PERK::DUAL_WIELD);
    WeaponStats s;

    const int32_t baseDamage =
        MathUtil::RoundToInt(MathUtil::Lerp(Weapon::minDamage, Weapon::maxDamage, RatingT(r.damageStat)));
    s.damage = baseDamage;
    // The bonus is a share of the base, so repeats add up and do not compound: rating 50 gives 50,
    // and two DAMAGE perks make 50 + 10 + 10 = 70.
    for (E_PERK p : perks)
        if (p == E_PERK::DAMAGE) s.damage += MathUtil::RoundToInt(0.2f * static_cast<float>(baseDamage));

    // The bounds run from maximum to minimum because a higher rating has to shorten the period.
    s.attackPeriod = MathUtil::Lerp(Weapon::maxAttackPeriod, Weapon::minAttackPeriod, RatingT(r.fireRateStat));
    for (E_PERK p : perks)
        if (p == E_PERK::FIRE_RATE) s.attackPeriod *= 0.9f;
    if (dual) s.attackPeriod *= 0.7f;

    s.range = MathUtil::Lerp(Weapon::minRange, Weapon::maxRange, RatingT(r.rangeStat));
    for (E_PERK p : perks)
        if (p == E_PERK::WEAPON_RANGE) s.range *= 1.25f;

    s.capacity = MathUtil::RoundToInt(MathUtil::Lerp(Weapon::minCapacity, Weapon::maxCapacity, RatingT(r.capacityStat)));
    // Rounding happens at every perk, so a magazine of 1 round stays at 1 (1.25 rounds down)
    // however many perks are held.
    for (E_PERK p : perks)
        if (p == E_PERK::WEAPON_CAPACITY) s.capacity = MathUtil::RoundToInt(static_cast<float>(s.capacity) * 1.25f);
    if (dual) s.capacity *= 2;

    s.reloadPeriod = MathUtil::Lerp(Weapon::maxReloadPeriod, Weapon::minReloadPeriod, RatingT(r.reloadSpeedStat));
    for (E_PERK p : perks)
        if (p == E_PERK::RELOAD_SPEED) s.reloadPeriod *= 0.7f;
    if (dual) s.reloadPeriod *= 1.2f;

    for (E_PERK p : perks)
        if (p == E_PERK::WEAPON_SPREAD) s.spreadShots += 2;
    // Needs the final shot count: 1 bullet flies straight, 3 give 35 degrees, 5 give 50 and 9 give
    // 80.
    s.spreadAngle = s.spreadShots == 1 ? 0.0f
                                       : MathUtil::Lerp(Weapon::minSpreadAngle, Weapon::maxSpreadAngle,
                                                        MathUtil::InverseLerp(3, 9, static_cast<float>(s.spreadShots)));
    for (E_PERK p : perks)
        if (p == E_PERK::WEAPON_CHOKE) s.spreadAngle *= 0.7f;

    s.critProbability = 0.03f;
    for (E_PERK p : perks)
        if (p == E_PERK::CRIT_PROBABILITY) s.critProbability += 0.04f;

    s.pierce = Has(perks, E_PERK::ENEMY_PIERCING);
    s.chain = Has(perks, E_PERK::ENEMY_CHAINING) ? 2 : 0;
    s.ricochet = Has(perks, E_PERK::WALL_RICOCHET);
    return s;
}
