// Enemy projectile flights, the purge, and the health bar.
#include <gtest/gtest.h>

#include "EnemyTestWorld.h"
#include "enemies/EnemyUI.h"
#include "enemies/GeneralAI.h"
#include "enemies/RocketProjectile.h"
#include "enemies/VolleyProjectile.h"
#include "physics/BoxCollider.h"
#include "physics/SphereCollider.h"

namespace {

using enemies_test::EnemyTestWorld;

// Builds a shot of type P at the world's origin, with a trigger sphere so that it takes part in
// collisions without blocking anything. The wind-down is fixed at half a second, so a test knows
// how long an ended shot may still linger before it goes back.
template <typename P> P* MakeShot(EnemyTestWorld& t, float speed) {
    engine::GameObject* obj = t.world.Create("Shot");
    obj->SetLayer(engine::Physics::NameToLayer("PlayerTrigger"));
    P* shot = obj->AddComponent<P>();
    obj->AddComponent<engine::SphereCollider>()->isTrigger = true;
    shot->speed = speed;
    shot->windDownTime = 0.5f;
    return shot;
}

// Fires without a shooter, Init before Cast. A shot fired this way has no owner, so the purge
// tests call Init and Cast themselves with a GeneralAI as the first argument.
void Fire(EnemyProjectile* shot) {
    std::vector<engine::RaycastHit> sorted;
    shot->Init(nullptr, 10);
    shot->Cast(true, true, {}, sorted, nullptr);
}

TEST(EnemyProjectileTest, ShotAtAWallEndsThereAfterHalfASecondAndGoesBack) {
    EnemyTestWorld t;
    engine::GameObject* wall = t.world.Create("Wall");
    wall->SetLayer(engine::Physics::NameToLayer("Occluder"));
    // The box is 1 deep and centred on z = 5.5, so its near face is at 5.0, where the cast is
    // expected to end.
    wall->transform().SetPosition({0, 0, 5.5f});
    wall->AddComponent<engine::BoxCollider>()->size = {10, 4, 1};
    t.world.Step();

    auto* shot = MakeShot<EnemyProjectile>(t, 10);
    Fire(shot);
    EXPECT_NEAR(shot->castEndPos.z, 5.0f, 1e-3f);
    const double ended = t.StepUntil([&] { return shot->windingDown; }, 2);
    // 5 units at 10 units/s take 0.5 s; the tolerance is one and a half frames at 60 steps a
    // second.
    EXPECT_NEAR(ended, 0.5, 1.5 / 60);
    // It stops where its last flying frame put it: at most one frame's travel short of the wall.
    EXPECT_NEAR(shot->transform().position().z, 5.0f, 10.0f / 60 + 1e-3f);

    // A handle, because the raw pointer may dangle by the time it is checked: the shot may be
    // destroyed or merely deactivated, and the last line accepts either. The 0.6 s wait outlasts
    // the 0.5 s wind-down.
    engine::Handle<engine::GameObject> handle(&shot->gameObject());
    t.world.Advance(0.6);
    EXPECT_FALSE(handle && handle->activeInHierarchy());
}

TEST(EnemyProjectileTest, RocketCoversFiveUnitsInItsFirstSecond) {
    EnemyTestWorld t;
    auto* rocket = MakeShot<RocketProjectile>(t, 10);
    rocket->speedUpTime = 1;
    t.world.Step();
    Fire(rocket);
    t.world.Advance(1.0);
    // Speeding up evenly from rest to 10 over one second covers 10 * 1 / 2 = 5 units; a shot at
    // full speed from the start would be at 10.
    EXPECT_NEAR(rocket->transform().position().z, 5.0f, 0.2f);
    EXPECT_FALSE(rocket->windingDown);
}

TEST(EnemyProjectileTest, VolleyLandsAfterTenOverSpeedSecondsWhateverTheDistance) {
    for (const float distance : {3.0f, 12.0f}) {
        EnemyTestWorld t;
        auto* volley = MakeShot<VolleyProjectile>(t, 5);
        volley->travelCurve = engine::Curve::Linear(0, 0, 1, 1);
        // A flat arc, 0 at both ends, keeps height out of the flight, and the linear travel curve
        // makes progress proportional to time.
        volley->arcCurve = engine::Curve::Linear(0, 0, 1, 0);
        volley->landingPos = {0, 0, distance};
        t.world.Step();
        Fire(volley);
        const double landed = t.StepUntil([&] { return volley->windingDown; }, 4);
        // 10 / speed 5 = 2 s for both 3 and 12 units: the flight time depends on speed alone, so
        // the farther volley simply moves faster.
        EXPECT_NEAR(landed, 2.0, 1.5 / 60) << distance;
        EXPECT_NEAR(volley->transform().position().z, distance, 0.1f);
    }
}

TEST(EnemyProjectileTest, OnlyTheShooterPurgesItsShot) {
    EnemyTestWorld t;
    auto* shooter = t.world.Create("Shooter")->AddComponent<GeneralAI>();
    auto* other = t.world.Create("Other")->AddComponent<GeneralAI>();
    auto* shot = MakeShot<EnemyProjectile>(t, 1);
    t.world.Step();
    std::vector<engine::RaycastHit> sorted;
    shot->Init(shooter, 5);
    shot->Cast(true, true, {}, sorted, nullptr);
    // A purge by anyone but the GeneralAI given to Init must leave the shot flying; the same call
    // with the shooter ends it at once, without a step in between.
    shot->TryPurge(other);
    EXPECT_FALSE(shot->windingDown);
    shot->TryPurge(shooter);
    EXPECT_TRUE(shot->windingDown);
}

TEST(EnemyProjectileTest, DyingShooterPurgesItsShotsNearby) {
    EnemyTestWorld t;
    auto* shooter = t.world.Create("Shooter")->AddComponent<GeneralAI>();
    shooter->startingHealth = 5;
    // At 0.1 units/s the shot has hardly left the shooter when it dies, so it is still near enough
    // to be purged.
    auto* near = MakeShot<EnemyProjectile>(t, 0.1f);
    t.world.Step();
    std::vector<engine::RaycastHit> sorted;
    near->Init(shooter, 5);
    near->Cast(true, true, {}, sorted, nullptr);
    t.world.Step();
    // 10 damage against 5 starting health kills, and the purge has to happen within this call: no
    // step follows before the check.
    shooter->Damage(engine::NetPlayer{1, "p", "u"}, 10, false);
    EXPECT_TRUE(near->windingDown);
}

TEST(EnemyUITest, IntroHoldsFillsUntilFinishedAndZeroMaxShowsEmpty) {
    EnemyTestWorld t;
    engine::GameObject* bar = t.world.Create("Bar");
    auto* health = t.world.Create("Health", bar)->AddComponent<engine::Image>();
    auto* shield = t.world.Create("Shield", bar)->AddComponent<engine::Image>();
    // The intro flag and both bars are assigned between BeginBuild and EndBuild, so they are in
    // place before the build of the bar is closed and the first step runs.
    t.world.runtime().BeginBuild();
    auto* ui = bar->AddComponent<EnemyUI>();
    ui->waitForIntro = true;
    ui->healthBar = health;
    ui->shieldBar = shield;
    t.world.runtime().EndBuild(bar);
    t.world.Step();

    ui->SetHealthFill(5, 10);
    // 5 of 10 would be half, but until FinishIntro the fill stays at 1; the same call afterwards
    // gives 0.5.
    EXPECT_EQ(health->fillAmount, 1.0f);
    ui->FinishIntro();
    ui->SetHealthFill(5, 10);
    EXPECT_FLOAT_EQ(health->fillAmount, 0.5f);
    // A maximum of 0 must give an empty bar, not the result of dividing by zero.
    ui->SetShieldFill(5, 0);
    EXPECT_EQ(shield->fillAmount, 0.0f);
}

} // namespace
