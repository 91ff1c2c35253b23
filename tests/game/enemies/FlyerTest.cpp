// The two flyers as the shipped templates build them, in a small headless world over a floor with
// its flying area: the wasp's choice between a charge and a hop, its warning and charge, the minion
// fly-in; the heavy drone's sweep and its rest.
#include <gtest/gtest.h>

#include "EnemyTestWorld.h"
#include "enemies/EnemyWorld.h"
#include "enemies/HeavyDroneAI.h"
#include "enemies/HeavyDroneAIController.h"
#include "enemies/WaspAI.h"
#include "enemies/WaspAIController.h"
#include "math/Rotation.h"
#include "navigation/NavBuildInput.h"

namespace {

using enemies_test::EnemyTestWorld;

template <typename Body, typename Controller> struct Spawned {
    Body* body = nullptr;
    Controller* controller = nullptr;
};

template <typename Body, typename Controller>
Spawned<Body, Controller> Spawn(EnemyTestWorld& t, const char* kind, engine::Vec3 at,
                                engine::Quat rotation = engine::Rotation::Identity()) {
    engine::GameObject* obj = t.library.Instantiate(std::string("Prefabs/SinglePlayer/Enemies/") + kind, at, rotation);
    EXPECT_NE(obj, nullptr) << kind;
    if (!obj) return {};
    t.world.Step();
    return {obj->GetComponent<Body>(), obj->GetComponent<Controller>()};
}

// A 30 x 30 floor, with tall walls (crossing the x axis) at the given z.
void Floor(EnemyTestWorld& t, std::initializer_list<float> wallsAtZ = {}) {
    engine::NavBuildInput in;
    in.AddFloor(-15, -15, 15, 15);
    for (float z : wallsAtZ)
        in.AddObstacle({{0, 1.5f, z}, {6, 1.5f, 0.25f}});
    EXPECT_TRUE(t.nav.world().Build(in));
}

using Wasp = Spawned<WaspAI, WaspAIController>;

float Flat(engine::Vec3 a, engine::Vec3 b) {
    return glm::distance(engine::Vec3(a.x, 0, a.z), engine::Vec3(b.x, 0, b.z));
}

TEST(WaspTest, AChargeNeedsAClearLineOfAtLeastNinetyPercentOfTheWayElseItHops) {
    struct Case {
        const char* name;
        std::initializer_list<float> walls;
        float playerZ;
        bool charges;
    };
    const Case cases[] = {
        {"a clear line", {}, 6, true},
        {"a wall before the player", {3}, 6, false},
        {"a wall just behind the player", {7}, 6, true},
        {"a wall right ahead", {0.6f}, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyTestWorld t;
        Floor(t, c.walls);
        auto* player = t.MakePlayer({0, 0, c.playerZ});
        Wasp w = Spawn<WaspAI, WaspAIController>(t, "Wasp", {0, 0, 0});
        ASSERT_TRUE(w.body);
        const engine::Vec3 from = w.body->transform().position();
        EXPECT_EQ(w.body->SetNextTarget(player, 4), c.charges);
        if (c.charges) {
            // Along the line toward the player and through it, up to the longest charge.
            EXPECT_NEAR(w.body->targetPosition.x, 0, 0.2f);
            EXPECT_GE(w.body->targetPosition.z, c.playerZ * 0.9f);
            EXPECT_LE(Flat(from, w.body->targetPosition), WaspAI::kChargeLength + 0.01f);
        } else {
            EXPECT_GE(Flat(from, w.body->targetPosition), 1.0f) << "a hop somewhere instead";
        }
    }
}

TEST(WaspTest, AHopStopsOneToTwoUnitsShortOfAFarWallAndAtANearOne) {
    for (const float wall : {5.0f, 2.0f}) {
        SCOPED_TRACE(wall);
        EnemyTestWorld t;
        Floor(t, {wall});
        Wasp w = Spawn<WaspAI, WaspAIController>(t, "Wasp", {0, 0, 0});
        ASSERT_TRUE(w.body);
        w.body->nextWanderDirection = {0, 0, 1};
        const engine::Vec3 stop = EnemyWorld::NavRaycast({0, 0, 0}, {0, 0, 7}, w.body->navGroup);
        w.body->SetNextTarget(nullptr, 0);
        const float reach = w.body->targetPosition.z;
        if (wall > 3) {
            EXPECT_GE(stop.z - reach, 1.0f - 1e-3f);
            EXPECT_LE(stop.z - reach, 2.0f + 1e-3f);
        } else {
            EXPECT_NEAR(reach, stop.z, 1e-3f);
        }
        // The next hop turns by a right angle or reverses.
        const engine::Vec3 d = w.body->nextWanderDirection;
        EXPECT_NEAR(std::abs(d.x) + std::abs(d.z), 1.0f, 1e-3f);
        EXPECT_NEAR(d.y, 0, 1e-4f);
    }
}

TEST(WaspTest, ItWarnsThenChargesThroughAStillPlayerAndRestsBeforeLookingAgain) {
    EnemyTestWorld t;
    Floor(t);
    auto* player = t.MakePlayer({0, 0, 5});
    Wasp w = Spawn<WaspAI, WaspAIController>(t, "Wasp", {0, 0, 0});
    ASSERT_TRUE(w.body);
    w.controller->SetState(&w.controller->idleState);
    ASSERT_EQ(w.controller->stateName, "attack");
    EXPECT_TRUE(w.body->warning);
    EXPECT_TRUE(w.body->chargeLine->activeSelf()) << "the coming line shows on the ground";
    const int full = player->health;
    t.world.Advance(w.controller->attackWarnPeriod - 0.1);
    EXPECT_EQ(player->health, full) << "no harm while it only warns";
    EXPECT_LT(Flat(w.body->transform().position(), {0, 0, 0}), 0.01f) << "it hovers in place";
    t.world.Advance(0.6);
    EXPECT_FALSE(w.body->warning);
    EXPECT_TRUE(w.body->damageTrigger->enabled());
    EXPECT_FALSE(w.body->contactTrigger->enabled());
    EXPECT_LT(player->health, full) << "the charge hurts on contact";
    EXPECT_GT(w.body->transform().position().z, 5.0f) << "through the player";
    t.world.Advance(0.6);
    // After the charge: the damage volume is off and, resting, it hops rather than charging again.
    EXPECT_NE(w.controller->stateName, "attack");
    EXPECT_FALSE(w.body->damageTrigger->enabled());
    EXPECT_TRUE(w.body->contactTrigger->enabled());
    EXPECT_FALSE(EnemyWorld::ResolvePlayer(w.controller->target));
    const double rest = w.controller->nextAttackTime - EnemyTestWorld::Now();
    EXPECT_GT(rest, 0);
    EXPECT_LT(t.StepUntil([&] { return w.controller->stateName == "attack"; }, rest - 0.05), 0);
}

TEST(WaspTest, EnteringIdleSetsUpOneChoiceOnly) {
    EnemyTestWorld t;
    Floor(t);
    Wasp w = Spawn<WaspAI, WaspAIController>(t, "Wasp", {0, 0, 0});
    ASSERT_TRUE(w.body);
    w.controller->SetState(&w.controller->idleState);
    ASSERT_EQ(w.controller->state(), &w.controller->chooseTargetState);
    EXPECT_EQ(w.controller->state()->jobs.size(), 1u) << "one wait before the hop";
    EXPECT_GT(t.StepUntil([&] { return w.controller->state() == &w.controller->moveToTargetState; }, 3), 0);
    EXPECT_EQ(w.controller->state()->jobs.size(), 1u);
}

TEST(WaspTest, AMinionFliesInFromBehindAndAboveAndJoinsTheFightOnTheFlyingArea) {
    EnemyTestWorld t;
    Floor(t);
    auto* player = t.MakePlayer({0, 0, 8});
    // Placed by the boss at a point of the flying area, facing the player.
    Wasp w = Spawn<WaspAI, WaspAIController>(t, "Wasp", {0, 0, 0}, engine::Rotation::LookRotation({0, 0, 1}));
    ASSERT_TRUE(w.body);
    const engine::Vec3 end = w.body->transform().position();
    w.body->TriggerMinionSpawn();
    EXPECT_EQ(w.controller->stateName, "minionSpawn");
    const engine::Vec3 start = w.body->transform().position();
    EXPECT_NEAR(start.y - end.y, WaspAI::kMinionHeight, 0.01f);
    EXPECT_NEAR(start.z, end.z - WaspAI::kMinionBack, 0.01f) << "behind it, away from the player";
    EXPECT_FALSE(w.body->damageTrigger->enabled());
    EXPECT_FALSE(w.body->contactTrigger->enabled());
    t.world.Advance(WaspAI::kMinionFlight / 2);
    const engine::Vec3 mid = w.body->transform().position();
    EXPECT_GT(mid.y, end.y + 1.0f);
    EXPECT_GT(mid.z, start.z + 5.0f);
    EXPECT_LT(mid.z, end.z - 5.0f);
    t.world.Advance(WaspAI::kMinionFlight / 2 + 0.05);
    EXPECT_LT(glm::distance(w.body->transform().position(), end), 0.01f);
    EXPECT_EQ(w.controller->stateName, "minionSpawn") << "a pause before it fights";
    EXPECT_FALSE(w.body->contactTrigger->enabled());
    t.world.Advance(WaspAI::kMinionPause);
    EXPECT_NE(w.controller->stateName, "minionSpawn");
    EXPECT_TRUE(w.body->contactTrigger->enabled());
    EXPECT_TRUE(EnemyWorld::SamplePosition(w.body->transform().position(), 0.5f, E_NAV_GROUP::FLY, false));
    EXPECT_EQ(EnemyWorld::ResolvePlayer(w.controller->target), player) << "it goes for the player at once";
}

} // namespace

namespace {

using Drone = Spawned<HeavyDroneAI, HeavyDroneAIController>;

// Stops the controller and its state's jobs (which run on the shared host), leaving the body alone.
void Silence(GeneralAIController* controller) {
    controller->KillAllJobs();
    controller->SetEnabled(false);
}

float Yaw(const engine::Transform& t) {
    const engine::Vec3 f = t.forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

TEST(HeavyDroneTest, TheSweepTurnsThroughTwiceTheAngleToThePlayerWithinNinetyAndTwoHundredSeventyDegrees) {
    struct Case {
        float playerAngle; // degrees from the drone's forward, positive to the right
        float sweep;       // degrees it turns, positive to the right
    };
    const Case cases[] = {{0, 90}, {-120, -240}, {150, 270}, {30, 90}, {-60, -120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playerAngle);
        EnemyTestWorld t;
        Floor(t);
        const float r = glm::radians(c.playerAngle);
        auto* player = t.MakePlayer({8 * std::sin(r), 0, 8 * std::cos(r)});
        Drone d = Spawn<HeavyDroneAI, HeavyDroneAIController>(t, "HeavyDrone", {0, 0, 0});
        ASSERT_TRUE(d.body);
        Silence(d.controller); // the sweep on its own
        d.body->transform().SetRotation(engine::Rotation::Identity());
        d.body->pointToTarget = false;
        bool finished = false;
        double firstShot = -1;
        const double begin = EnemyTestWorld::Now();
        d.body->Sweep(player, [&] { finished = true; });
        float turned = 0, lastYaw = Yaw(d.body->transform());
        while (!finished && EnemyTestWorld::Now() - begin < 6) {
            t.world.Step();
            const float yaw = Yaw(d.body->transform());
            float step = yaw - lastYaw;
            step -= 360.0f * std::round(step / 360.0f);
            turned += step;
            lastYaw = yaw;
            if (firstShot < 0 && d.body->shots > 0) firstShot = EnemyTestWorld::Now() - begin;
        }
        ASSERT_TRUE(finished);
        const double duration = std::abs(c.sweep) / d.body->attackRotateSpeed;
        EXPECT_NEAR(EnemyTestWorld::Now() - begin, duration, 0.05);
        EXPECT_NEAR(turned, c.sweep, 2.0f);
        EXPECT_EQ(d.body->shots, d.body->attackShots);
        EXPECT_NEAR(firstShot, duration * HeavyDroneAI::kQuietShare, 0.05) << "silent for the first quarter";
    }
}

TEST(HeavyDroneTest, AfterASweepItRestsAnAttackPeriodBeforeSweepingAgain) {
    EnemyTestWorld t;
    Floor(t);
    t.MakePlayer({0, 0, 6});
    Drone d = Spawn<HeavyDroneAI, HeavyDroneAIController>(t, "HeavyDrone", {0, 0, 0});
    ASSERT_TRUE(d.body);
    d.controller->acquireTargetRange = 40; // wherever its legs take it
    ASSERT_GT(t.StepUntil([&] { return d.controller->state() == &d.controller->attackState; }, 3), 0);
    ASSERT_GT(t.StepUntil([&] { return d.controller->state() != &d.controller->attackState; }, 5), 0);
    EXPECT_FALSE(EnemyWorld::ResolvePlayer(d.controller->target)) << "it forgets the player";
    const double ended = EnemyTestWorld::Now();
    ASSERT_GT(t.StepUntil([&] { return d.controller->state() == &d.controller->attackState; }, 8), 0);
    EXPECT_GE(EnemyTestWorld::Now() - ended, d.controller->minAttackSpacing);
    EXPECT_LE(EnemyTestWorld::Now() - ended, d.controller->maxAttackSpacing + 1.1);
}

TEST(HeavyDroneTest, EnteringIdleLeadsToOneHoverThenALegItEasesAlong) {
    EnemyTestWorld t;
    Floor(t, {4.5f});
    Drone d = Spawn<HeavyDroneAI, HeavyDroneAIController>(t, "HeavyDrone", {0, 0, 0});
    ASSERT_TRUE(d.body);
    d.controller->SetState(&d.controller->idleState);
    ASSERT_EQ(d.controller->state(), &d.controller->chooseTargetState);
    EXPECT_EQ(d.controller->state()->jobs.size(), 1u);

    // A leg toward a wall nearer than the shortest probe stops at most half a unit short of it.
    Silence(d.controller);
    d.body->nextWanderDirection = {0, 0, 1};
    d.body->SetNextTarget(0);
    const engine::Vec3 stop = EnemyWorld::NavRaycast({0, 0, 0}, {0, 0, 20}, d.body->navGroup);
    EXPECT_GE(stop.z - d.body->targetPosition.z, -1e-3f);
    EXPECT_LE(stop.z - d.body->targetPosition.z, 0.5f + 1e-3f);
    d.body->speed = 0;
    t.world.Advance(0.5);
    EXPECT_NEAR(d.body->speed, 1.0f, 0.1f) << "it eases out at 2 units/s²";
    float top = 0;
    t.StepUntil([&] { top = std::max(top, d.body->speed); return false; }, 4);
    EXPECT_LE(top, HeavyDroneAI::kTopSpeed);
    EXPECT_TRUE(d.body->AtTarget()) << "it comes to rest at its point";
    EXPECT_LT(d.body->speed, 0.01f);
}

} // namespace
