/*
 * Checks how the gun fires: pool warm-up, the timing of volleys, the bullet fan, critical damage
 * and the empty magazine. FiringWorld supplies the bullet template, physics and a stepped clock;
 * Gun adds a shooter, a weapon and the fire controller, and steps one frame so that the warm-up
 * begins. Tests that measure volleys then run half a second more to let the warm-up bullets
 * finish, call StartEffect, advance past the 0.1 s start delay and inspect the bullets, ammunition
 * or recorded animations.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "FiringWorld.h"
#include "core/Runtime.h"
#include "effects/ObjectPoolManager.h"
#include "math/Rotation.h"
#include "player/BulletTracer.h"
#include "player/FireEffect.h"
#include "player/Weapon.h"
#include "progression/E_PERK.h"
#include "services/RunReport.h"

namespace firing_test {
namespace {

using engine::Vec3;

// A shooter holding a weapon (every rating `rating`, so its damage is `rating`) with a fire
// controller and two muzzles, right at x = +1 and left at x = -1, both looking along +z.
struct Gun {
    // The weapon reads its perks from this vector through a lambda that captures the Gun, so a Gun
    // must stay where it was built and outlive the weapon's use of it.
    std::vector<E_PERK> perks;
    StandInShooter* shooter = nullptr;
    Weapon* weapon = nullptr;
    FireEffect* fire = nullptr;

    Gun(FiringWorld& fx, int rating, std::vector<E_PERK> picks, int muzzles = 1) : perks(std::move(picks)) {
        // The template names Test/Bullet, which the FiringWorld constructor has already loaded.
        fx.library.LoadFromText("Test/Fire", R"({"name": "Fire", "components": [{"type": "FireEffect", "bullet": "Test/Bullet"}]})");
        shooter = fx.Shooter();
        engine::GameObject* fireObject = fx.library.Instantiate("Test/Fire");
        fireObject->SetParent(&shooter->gameObject());
        fire = fireObject->GetComponent<FireEffect>();
        weapon = fx.world.Create("Gun", &shooter->gameObject())->AddComponent<Weapon>();
        weapon->damageStat = weapon->fireRateStat = weapon->capacityStat = weapon->reloadSpeedStat =
            weapon->rangeStat = rating;
        weapon->perkSource = [this] { return std::span<const E_PERK>(perks); };
        // Filled only after the ratings and the perk source are in place, so that the capacity
        // asked for is that of the finished weapon.
        weapon->ammo = weapon->Capacity();
        fire->weapon = weapon;
        // Only two positions exist, so muzzles must not exceed 2. The right one is added first,
        // which the alternation test relies on.
        const float xs[] = {1, -1};
        for (int i = 0; i < muzzles; ++i) {
            engine::GameObject* m = fx.world.Create(i == 0 ? "MuzzleR" : "MuzzleL", &shooter->gameObject());
            m->transform().SetPosition({xs[i], 1, 0});
            fire->AddAttackOrigin(m);
        }
        fx.world.Step(); // warm-up
    }
};

// Bullets fired by volleys (warm-up bullets carry no damage).
std::vector<BulletTracer*> Fired(FiringWorld& fx) {
    std::vector<BulletTracer*> all, out;
    fx.world.runtime().FindObjectsOfType(all);
    for (BulletTracer* b : all)
        if (b->inUse && b->damage > 0) out.push_back(b);
    return out;
}

// Angle in degrees around the vertical: 0 along +z, positive towards +x, so a fan reads from
// negative on the left to positive on the right.
float Yaw(const BulletTracer* b) {
    const Vec3 f = b->transform().forward();
    return std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
}

TEST(FireEffect, WarmUpFillsThePoolAndCanStartWaitsOneAttackPeriodAfterARelease) {
    FiringWorld fx;
    Gun gun(fx, 1, {}); // attack period 0.5 s
    fx.Run(0.5);        // warm-up bullets fizzle and return
    std::vector<BulletTracer*> pooled;
    fx.world.runtime().FindObjectsOfType(pooled, true);
    EXPECT_EQ(pooled.size(), static_cast<size_t>(FireEffect::kWarmUpBullets));
    EXPECT_TRUE(Fired(fx).empty());

    EXPECT_TRUE(gun.fire->CanStart());
    gun.fire->StartEffect();
    EXPECT_FALSE(gun.fire->CanStart());
    fx.Run(1.0);
    gun.fire->StopEffect();
    EXPECT_FALSE(gun.fire->CanStart());
    // 0.45 s falls short of the 0.5 s period and the next 0.1 s passes it, so the two checks
    // bracket the moment firing is allowed again.
    fx.Run(0.45);
    EXPECT_FALSE(gun.fire->CanStart());
    fx.Run(0.1);
    EXPECT_TRUE(gun.fire->CanStart());
}

TEST(FireEffect, WarmUpCastsEveryBulletTheLevelReadied) {
    // A readied bullet does its one-time set-up when first handed out; a level that readies more
    // than the warm-up's own count must not have the rest wake in a fight.
    FiringWorld fx;
    const size_t readied = FireEffect::kWarmUpBullets + 6;
    // Must come before the Gun is built, because its constructor already steps the warm-up frame.
    ObjectPoolManager::Instance()->Reserve(fx.bulletTemplate, readied);
    Gun gun(fx, 1, {});
    std::vector<BulletTracer*> pooled;
    fx.world.runtime().FindObjectsOfType(pooled, true);
    ASSERT_EQ(pooled.size(), readied);
    EXPECT_EQ(std::count_if(pooled.begin(), pooled.end(), [](const BulletTracer* b) { return b->inUse; }),
              static_cast<long>(readied));
    EXPECT_TRUE(Fired(fx).empty());
}

TEST(FireEffect, VolleysLeaveAfterTheStartDelayThenOncePerPeriodAlternatingMuzzles) {
    FiringWorld fx;
    Gun gun(fx, 100, {E_PERK::DUAL_WIELD}, 2);
    const float period = gun.weapon->AttackPeriod(); // 0.035 s: one volley every third frame at 60 fps
    fx.Run(0.5);
    const int ammo = gun.weapon->ammo;
    gun.fire->StartEffect();
    // Run rounds up to whole frames: 0.09 s is 5.4 frames, so six pass and the clock stands at
    // about 0.1 s, right at the delay. The next 0.03 s adds two frames and must bring the first
    // volley.
    fx.Run(0.09);
    EXPECT_TRUE(gun.shooter->animations.empty()); // not before 0.1 s has passed
    fx.Run(0.03);
    ASSERT_FALSE(gun.shooter->animations.empty());
    fx.Run(4 * period + 0.05);
    gun.fire->StopEffect();
    const std::vector<bool>& a = gun.shooter->animations;
    ASSERT_GE(a.size(), 3u);
    // true stands for the right muzzle, so even volleys come from the right and odd ones from the
    // left.
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], i % 2 == 0) << i;
    EXPECT_EQ(gun.weapon->ammo, ammo - static_cast<int>(a.size())); // a round per volley
}

TEST(FireEffect, SpreadFanAnglesAndDamages) {
    struct Case {
        const char* name;
        std::vector<E_PERK> perks;
        std::vector<float> yaws;
        // In the last case five bullets share a fan from -35 to 35, a step of 70 / 4 = 17.5
        // degrees. Damage is full in the centre and falls towards the edges: 20, 17, 13.
        std::vector<int> damages;
    } cases[] = {
        {"one shot", {E_PERK::WEAPON_CHOKE}, {0}, {20}},
        {"three over 35", {E_PERK::WEAPON_SPREAD}, {-35, 0, 35}, {13, 20, 13}},
        {"five, choked: 50 x 0.7 = 35", {E_PERK::WEAPON_SPREAD, E_PERK::WEAPON_SPREAD, E_PERK::WEAPON_CHOKE},
         {-35, -17.5f, 0, 17.5f, 35}, {13, 17, 20, 17, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FiringWorld fx;
        Gun gun(fx, 20, c.perks);
        fx.Run(0.5);
        gun.fire->StartEffect();
        fx.Run(0.11);
        gun.fire->StopEffect();
        std::vector<BulletTracer*> bullets = Fired(fx);
        ASSERT_EQ(bullets.size(), c.yaws.size());
        // Search order says nothing about place in the fan, so the bullets are sorted by angle to
        // match the table from left to right.
        std::sort(bullets.begin(), bullets.end(), [](auto* a, auto* b) { return Yaw(a) < Yaw(b); });
        for (size_t i = 0; i < bullets.size(); ++i) {
            EXPECT_NEAR(Yaw(bullets[i]), c.yaws[i], 1e-2) << i;
            // Without perks a bullet still has a small chance to be critical, so the expected
            // damage follows its flag: 13 becomes ceil(32.5) = 33.
            const int expected = bullets[i]->critical ? static_cast<int>(std::ceil(c.damages[i] * 2.5)) : c.damages[i];
            EXPECT_EQ(bullets[i]->damage, expected) << i;
        }
    }
}

TEST(FireEffect, CriticalBulletsCarryTwoAndAHalfTimesTheDamageRoundedUp) {
    FiringWorld fx;
    std::vector<E_PERK> sure(25, E_PERK::CRIT_PROBABILITY); // 0.03 + 25 x 0.04 > 1
    sure.push_back(E_PERK::WEAPON_SPREAD);
    Gun gun(fx, 7, sure);
    fx.Run(0.5);
    gun.fire->StartEffect();
    fx.Run(0.11);
    const std::vector<BulletTracer*> bullets = Fired(fx);
    ASSERT_EQ(bullets.size(), 3u);
    for (BulletTracer* b : bullets) {
        EXPECT_TRUE(b->critical);
        // The side bullets are rounded to 5 before the critical factor: 5 x 2.5 = 12.5 gives 13,
        // and the centre's 17.5 gives 18.
        EXPECT_TRUE(b->damage == 18 || b->damage == 13) << b->damage; // ceil(7 x 2.5), ceil(5 x 2.5)
    }
    // Shots are counted per bullet, not per volley: one volley of three adds 3. The FiringWorld
    // constructor resets the report, which keeps other tests' shots out.
    EXPECT_EQ(RunReport::Data()["player"]["shotsFired"].get<double>(), 3);
    EXPECT_EQ(RunReport::Data()["player"]["crits"].get<double>(), 3);
}

TEST(FireEffect, AnEmptyMagazineOnlyWigglesAndReloads) {
    // Static so that the hook's lambda can reach it without a capture; it is zeroed below in case
    // the test runs again in the same process.
    static int wiggles = 0;
    wiggles = 0;
    FireEffect::AmmoWiggle = [] { ++wiggles; };
    FiringWorld fx;
    Gun gun(fx, 1, {}); // a magazine of one round, a 2 s reload
    fx.Run(0.5);
    gun.fire->StartEffect();
    // The volley leaves at about 0.1 s and the next attempt comes one 0.5 s period later, well
    // before the 2 s reload ends.
    fx.Run(1.2); // one volley, then an attempt on the empty magazine during the reload
    gun.fire->StopEffect();
    // The hook is static too and would otherwise keep counting in later tests.
    FireEffect::AmmoWiggle = nullptr;
    EXPECT_EQ(gun.shooter->animations.size(), 1u);
    EXPECT_TRUE(gun.weapon->reloading);
    EXPECT_GE(wiggles, 1);
}

} // namespace
} // namespace firing_test
