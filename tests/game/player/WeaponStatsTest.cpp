/*
 * Checks how a weapon turns its ratings and its owner's perks into firing statistics, and how its
 * magazine empties and refills. PerkedWeapon puts a gun into a FiringWorld and lends it a perk
 * list that the test can go on changing. The weapon caches what it works out, so a test that
 * alters ratings or perks after a query has to mark the properties dirty before new values show.
 * The magazine test sets ammo directly and runs the world's time forward to finish a reload.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FiringWorld.h"
#include "effects/SoundManager.h"
#include "player/Weapon.h"
#include "progression/E_PERK.h"

namespace firing_test {
namespace {

// A weapon with every rating at `rating` whose perks are `perks` (pick order).
struct PerkedWeapon {
    std::vector<E_PERK> perks;
    Weapon* weapon = nullptr;
    PerkedWeapon(FiringWorld& fx, int rating, std::vector<E_PERK> picks, bool owned = true) : perks(std::move(picks)) {
        weapon = fx.world.Create("Gun")->AddComponent<Weapon>();
        weapon->damageStat = weapon->fireRateStat = weapon->capacityStat = weapon->reloadSpeedStat =
            weapon->rangeStat = rating;
        // The lambda holds this and hands out a view of perks, so the PerkedWeapon must stay in
        // place while the gun is queried. A later change to perks needs no new source.
        if (owned) weapon->perkSource = [this] { return std::span<const E_PERK>(perks); };
    }
};

TEST(WeaponStats, RatingsAndPerksGiveTheTableOfStatistics) {
    using P = E_PERK;
    // Two damage picks each add 20 % of the base, 100 + 20 + 20 = 140, where compounding would
    // give 144. Fire rate picks do compound: 0.5 x 0.9 x 0.9 = 0.405. Dual wield doubles the
    // magazine but multiplies the period by 0.7 and the reload by 1.2. Choke scales the spread
    // angle: 80 x 0.7 = 56.
    struct Row {
        const char* name;
        int rating;
        std::vector<E_PERK> perks;
        int damage, capacity, shots, chain;
        float period, range, reload, spread, crit;
        bool pierce, ricochet;
    } rows[] = {
        {"rating 1", 1, {}, 1, 1, 1, 0, 0.5f, 3, 2, 0, 0.03f, false, false},
        {"rating 100", 100, {}, 100, 120, 1, 0, 0.05f, 20, 0.5f, 0, 0.03f, false, false},
        {"damage +20% of base, rounded", 100, {P::DAMAGE, P::DAMAGE}, 140, 120, 1, 0, 0.05f, 20, 0.5f, 0, 0.03f, false, false},
        {"fire rate x0.9 each", 1, {P::FIRE_RATE, P::FIRE_RATE}, 1, 1, 1, 0, 0.405f, 3, 2, 0, 0.03f, false, false},
        {"range x1.25", 1, {P::WEAPON_RANGE}, 1, 1, 1, 0, 0.5f, 3.75f, 2, 0, 0.03f, false, false},
        {"reload x0.7", 1, {P::RELOAD_SPEED}, 1, 1, 1, 0, 0.5f, 3, 1.4f, 0, 0.03f, false, false},
        {"dual wield once, however often", 100, {P::DUAL_WIELD, P::DUAL_WIELD}, 100, 240, 1, 0, 0.035f, 20, 0.6f, 0, 0.03f, false, false},
        {"one spread pick: 3 shots over 35", 1, {P::WEAPON_SPREAD}, 1, 1, 3, 0, 0.5f, 3, 2, 35, 0.03f, false, false},
        {"four spread picks: 9 shots over 80, choked", 1, {P::WEAPON_SPREAD, P::WEAPON_SPREAD, P::WEAPON_SPREAD, P::WEAPON_SPREAD, P::WEAPON_CHOKE}, 1, 1, 9, 0, 0.5f, 3, 2, 56, 0.03f, false, false},
        {"choke without spread stays 0", 1, {P::WEAPON_CHOKE, P::WEAPON_CHOKE}, 1, 1, 1, 0, 0.5f, 3, 2, 0, 0.03f, false, false},
        {"crit +0.04", 1, {P::CRIT_PROBABILITY, P::CRIT_PROBABILITY}, 1, 1, 1, 0, 0.5f, 3, 2, 0, 0.11f, false, false},
        {"pierce, chain, ricochet", 1, {P::ENEMY_PIERCING, P::ENEMY_CHAINING, P::WALL_RICOCHET}, 1, 1, 1, 2, 0.5f, 3, 2, 0, 0.03f, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        FiringWorld fx;
        PerkedWeapon w(fx, r.rating, r.perks);
        EXPECT_EQ(w.weapon->Damage(), r.damage);
        EXPECT_EQ(w.weapon->Capacity(), r.capacity);
        EXPECT_EQ(w.weapon->SpreadShots(), r.shots);
        EXPECT_EQ(w.weapon->Chain(), r.chain);
        EXPECT_NEAR(w.weapon->AttackPeriod(), r.period, 1e-5);
        EXPECT_NEAR(w.weapon->Range(), r.range, 1e-5);
        EXPECT_NEAR(w.weapon->ReloadPeriod(), r.reload, 1e-5);
        EXPECT_NEAR(w.weapon->SpreadAngle(), r.spread, 1e-4);
        EXPECT_NEAR(w.weapon->CritProbability(), r.crit, 1e-6);
        EXPECT_EQ(w.weapon->Pierce(), r.pierce);
        EXPECT_EQ(w.weapon->Ricochet(), r.ricochet);
    }
}

TEST(WeaponStats, CapacityPicksRoundHalvesToEvenAndCacheUntilMarkedDirty) {
    // Rating 2 gives a magazine of 2 (x1.25 = 2.5 -> 2), rating 5 one of 6 (7.5 -> 8).
    struct Case {
        int rating, base, onePick;
    } cases[] = {{2, 2, 2}, {5, 6, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rating);
        FiringWorld fx;
        PerkedWeapon w(fx, c.rating, {});
        EXPECT_EQ(w.weapon->Capacity(), c.base);
        w.perks = {E_PERK::WEAPON_CAPACITY};
        EXPECT_EQ(w.weapon->Capacity(), c.base); // cached until marked dirty
        w.weapon->MarkAllPropertiesDirty();
        // Rounding halves up would also turn 7.5 into 8 but 2.5 into 3, so the rating 2 case tells
        // the two rules apart.
        EXPECT_EQ(w.weapon->Capacity(), c.onePick);
    }
}

TEST(WeaponStats, WithoutAnOwnerOnlyTheBaseCounts) {
    FiringWorld fx;
    PerkedWeapon w(fx, 1, {E_PERK::DUAL_WIELD, E_PERK::WEAPON_SPREAD}, /*owned=*/false);
    // With an owner the same perks would give 3 shots and a period of 0.5 x 0.7 = 0.35.
    EXPECT_EQ(w.weapon->SpreadShots(), 1);
    EXPECT_NEAR(w.weapon->AttackPeriod(), 0.5f, 1e-6);
}

TEST(WeaponMagazine, SpendingAndBothReloads) {
    FiringWorld fx;
    PerkedWeapon w(fx, 1, {});
    Weapon& gun = *w.weapon;
    // Only timed reloads sound, once as each begins.
    std::vector<SoundManager::Played> sounds;
    SoundManager::RecordPlays(&sounds);
    // A failed ASSERT returns from the test early, so a destructor ends the recording. Declared
    // after sounds, it runs before that vector is gone.
    struct StopRecording {
        ~StopRecording() { SoundManager::RecordPlays(nullptr); }
    } stop;
    gun.reloadSound.name = "reload";
    // Searches for a rating whose magazine holds 12 instead of fixing the rating here. Each try
    // must be marked dirty, or Capacity would keep answering with the cached size.
    for (int r = 1; r <= 100 && gun.Capacity() != 12; ++r) {
        gun.capacityStat = r;
        gun.MarkAllPropertiesDirty();
    }
    ASSERT_EQ(gun.Capacity(), 12);
    const float period = gun.ReloadPeriod(); // rating 1 reload: 2 s
    gun.ammo = 12;

    // A full magazine: neither reload does anything.
    gun.Reload(false);
    EXPECT_FALSE(gun.reloading);
    EXPECT_EQ(gun.ammo, 12);
    EXPECT_TRUE(sounds.empty());

    // A manual reload at 7 of 12 empties the magazine and refills it after the reload period.
    gun.ammo = 7;
    gun.Reload(false);
    EXPECT_TRUE(gun.reloading);
    EXPECT_EQ(gun.ammo, 0);
    EXPECT_FALSE(gun.SpendAmmo());
    gun.Reload(false); // already running
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].name, "reload");
    // Stops 0.1 s short of the 2 s reload; the next run passes its end by 0.1 s.
    fx.Run(period - 0.1);
    EXPECT_EQ(gun.ammo, 0);
    EXPECT_GT(gun.ReloadFill(), 0.9f);
    fx.Run(0.2);
    EXPECT_EQ(gun.ammo, 12);
    EXPECT_FALSE(gun.reloading);

    // The last round starts a reload by itself.
    gun.ammo = 1;
    EXPECT_TRUE(gun.SpendAmmo());
    EXPECT_TRUE(gun.reloading);

    // Instant: refilled at once, the running reload keeps running.
    gun.Reload(true);
    EXPECT_EQ(gun.ammo, 12);
    EXPECT_TRUE(gun.reloading);
    // The two sounds are the manual reload and the one the last round began; the instant refill
    // added none.
    EXPECT_EQ(sounds.size(), 2u);

    // More rounds than the magazine holds are cut to capacity first.
    fx.Run(period + 0.1);
    gun.ammo = 50;
    EXPECT_TRUE(gun.SpendAmmo());
    EXPECT_EQ(gun.ammo, 11);
}

} // namespace
} // namespace firing_test
