// The two flyers as the shipped templates build them, in a small headless world over a floor with
// its flying area: the wasp's choice between a charge and a hop, its warning and charge, the minion
// fly-in; the heavy drone's sweep and its rest.
#include <gtest/gtest.h>

#include "EnemyTestWorld.h"
#include "enemies/EnemyWorld.h"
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
