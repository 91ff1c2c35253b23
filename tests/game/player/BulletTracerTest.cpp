#include <gtest/gtest.h>

#include "FiringWorld.h"
#include "effects/ObjectPoolManager.h"
#include "math/Rotation.h"
#include "player/BulletTracer.h"

namespace firing_test {
namespace {

using engine::Vec3;

struct Shot {
    float range = 20;
    bool ricochet = false, pierce = false;
    int chain = 0;
    bool doesHit = true;
};

// A bullet at the origin looking along +z (or `forward`), prepared and cast as the fire controller does.
BulletTracer* Fire(FiringWorld& fx, IAttacker* shooter, int damage, const Shot& s, Vec3 from = Vec3(0.0f),
                   Vec3 forward = Vec3(0, 0, 1)) {
    engine::GameObject* obj =
        ObjectPoolManager::CreatePooled(fx.bulletTemplate, from, engine::Rotation::LookRotation(forward));
    auto* b = obj ? obj->GetComponent<BulletTracer>() : nullptr;
    if (!b) return nullptr;
    static engine::RaycastHit hits[10];
    static std::vector<engine::RaycastHit> sorted;
    b->Init(shooter, damage, s.range, s.ricochet, s.pierce, false, s.chain, nullptr);
    b->Cast(s.doesHit, false, hits, sorted, nullptr);
    return b;
}

TEST(BulletTracer, HitScanWalksTheRayNearestFirstAndStopsAsTheFlagsSay) {
    struct Case {
        const char* name;
        Shot shot;
        int nearDamage, farDamage;
        float endZ; // where the flight is to end
    } cases[] = {
        {"non-piercing: nearest only", {20, false, false, 0, true}, 10, 0, 4.5f},
        {"piercing: both, up to the wall", {20, false, true, 0, true}, 10, 10, 11.9f},
        {"no hit: nothing damaged, ends at the first collider", {20, false, true, 0, false}, 0, 0, 4.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FiringWorld fx;
        StandInShooter* shooter = fx.Shooter();
        StandInEnemy* nearEnemy = fx.Enemy({0, 0, 5});
        StandInEnemy* farEnemy = fx.Enemy({0, 0, 8});
        fx.Wall({0, 0, 12}, {4, 2, 0.2f});
        BulletTracer* b = Fire(fx, shooter, 10, c.shot);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(nearEnemy->Total(), c.nearDamage);
        EXPECT_EQ(farEnemy->Total(), c.farDamage);
        EXPECT_NEAR(b->explosionPoint.z, c.endZ, 1e-3);
        // Damage is dealt during the cast; the bullet has not moved yet.
        EXPECT_NEAR(b->transform().position().z, 0.0f, 1e-6);
    }
}

TEST(BulletTracer, RicochetsOffTheWallAfterPiercingButNeverAfterANonPiercingHit) {
    struct Case {
        bool pierce;
        bool bounces;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pierce ? "piercing" : "non-piercing");
        FiringWorld fx;
        StandInShooter* shooter = fx.Shooter();
        StandInEnemy* enemy = fx.Enemy({0, 0, 5});
        // The wall is turned 45 degrees about y so that the bounce goes sideways (+x).
        engine::GameObject* wall = fx.Wall({0, 0, 10}, {6, 2, 0.2f});
        wall->transform().SetRotation(engine::Rotation::Euler(0, 45, 0));
        BulletTracer* b = Fire(fx, shooter, 10, {30, true, c.pierce, 0, true});
        ASSERT_NE(b, nullptr);
        fx.Run(1.0); // 20 units/s: reaches the wall in half a second
        EXPECT_EQ(enemy->hits.size(), 1u);
        const Vec3 forward = b->transform().forward();
        if (c.bounces) {
            EXPECT_GT(std::abs(forward.x), 0.9f);
            EXPECT_NEAR(forward.y, 0.0f, 1e-5);
            EXPECT_LT(b->range, 30.0f - 9.0f); // the bounce flies on with what is left
        } else {
            EXPECT_NEAR(forward.z, 1.0f, 1e-5);
            EXPECT_NEAR(b->transform().position().z, 4.5f, 1e-3);
        }
    }
}

TEST(BulletTracer, ChainsAtSeventyPercentSkippingTheSourceTheOriginAndOccludedEnemies) {
    FiringWorld fx;
    StandInShooter* shooter = fx.Shooter();
    StandInEnemy* first = fx.Enemy({0, 0, 5});
    StandInEnemy* second = fx.Enemy({4, 0, 5});
    StandInEnemy* third = fx.Enemy({8, 0, 5});
    // Behind a wall from the first hit: never chained to.
    StandInEnemy* hidden = fx.Enemy({-3.5f, 0, 5});
    fx.Wall({-1.5f, 0, 5}, {0.2f, 2, 6});
    ASSERT_NE(Fire(fx, shooter, 10, {20, false, false, 2, true}), nullptr);
    fx.Run(2.0);
    EXPECT_EQ(first->hits, std::vector<int>{10});
    EXPECT_EQ(second->hits, std::vector<int>{7});
    EXPECT_EQ(third->hits, std::vector<int>{5});
    EXPECT_TRUE(hidden->hits.empty());
}

TEST(BulletTracer, FizzlesAtRangeThenReturnsToThePool) {
    FiringWorld fx;
    StandInShooter* shooter = fx.Shooter();
    BulletTracer* b = Fire(fx, shooter, 10, {5, false, false, 0, true});
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->explosionPoint.z, 100.0f, 1e-3); // nothing on the ray
    fx.Run(0.27);                                    // 5 units at 20 units/s, and a frame more
    EXPECT_TRUE(b->rangedOut);
    EXPECT_NEAR(b->adjustedSpeed, 4.0f, 1e-4); // a fifth of its speed
    EXPECT_TRUE(b->gameObject().activeSelf());
    fx.Run(0.3); // the 0.2 s fizzle wait
    EXPECT_FALSE(b->inUse);
    EXPECT_FALSE(b->gameObject().activeSelf());
}

TEST(BulletTracer, EveryFlightIsBackInThePoolThreeSecondsAfterItsInit) {
    FiringWorld fx;
    StandInShooter* shooter = fx.Shooter();
    fx.Enemy({0, 0, 5});
    BulletTracer* b = Fire(fx, shooter, 10, {20, false, false, 0, true});
    ASSERT_NE(b, nullptr);
    b->timeToLive = 10; // the cap wins over a long linger
    fx.Run(2.9);
    EXPECT_TRUE(b->inUse);
    fx.Run(0.2);
    EXPECT_FALSE(b->inUse);
}

} // namespace
} // namespace firing_test
