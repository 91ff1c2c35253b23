// Enemies against a live player and room: target choice, shots and contact on the player, the
// gameplay hold, orbs per kill and the run report's figures.
#include <vector>

#include <gtest/gtest.h>

#include "EnemyTestWorld.h"
#include "enemies/EnemyContactDamage.h"
#include "enemies/EnemyProjectile.h"
#include "enemies/GeneralAI.h"
#include "enemies/GeneralAIController.h"
#include "enemies/GruntAI.h"
#include "enemies/GruntAIController.h"
#include "physics/BoxCollider.h"
#include "physics/SphereCollider.h"

namespace {

using enemies_test::EnemyTestWorld;
using enemies_test::Layer;

const engine::NetPlayer kLocal{1, "local", "u1"};

struct Enemy {
    GeneralAI* body = nullptr;
    GeneralAIController* controller = nullptr;
};

Enemy MakeEnemy(EnemyTestWorld& t, engine::Vec3 at, float difficulty = 1,
                E_ENEMY_TYPE type = E_ENEMY_TYPE::GRUNT) {
    engine::GameObject* obj = t.world.Create("Enemy");
    obj->SetLayer(Layer("Enemy"));
    obj->transform().SetPosition(at);
    Enemy e;
    e.body = obj->AddComponent<GeneralAI>();
    e.body->difficulty = difficulty;
    e.body->enemyType = type;
    e.body->startingHealth = 10;
    e.controller = obj->AddComponent<GeneralAIController>();
    t.world.Step();
    return e;
}

engine::GameObject* MakeWall(EnemyTestWorld& t, engine::Vec3 at, engine::Vec3 size) {
    engine::GameObject* wall = t.world.Create("Wall");
    wall->SetLayer(Layer("Occluder"));
    wall->transform().SetPosition(at);
    wall->AddComponent<engine::BoxCollider>()->size = size;
    return wall;
}

TEST(TargetTest, SetTargetHoldsAChoiceForThreeSecondsUnlessForced) {
    EnemyTestWorld t;
    auto* p1 = t.MakePlayer({5, 0, 0});
    auto* p2 = t.MakePlayer({-5, 0, 0});
    GeneralAIController* c = MakeEnemy(t, {0, 0, 0}).controller;
    t.world.Advance(3.1); // the first change is measured from game time 0

    c->SetTarget(p1, false);
    ASSERT_EQ(c->target.Get(), p1);
    const float accepted = c->lastTargetChange;
    t.world.Advance(1);
    c->SetTarget(p2, false);
    EXPECT_EQ(c->target.Get(), p1);
    c->Damage(p1, 1); // a hit from the current target changes nothing
    EXPECT_EQ(c->lastTargetChange, accepted);
    c->Damage(p2, 1); // another player within 3 s does not take over
    EXPECT_EQ(c->target.Get(), p1);
    t.world.Advance(2.1);
    c->Damage(p2, 1);
    EXPECT_EQ(c->target.Get(), p2);

    c->SetTarget(p1, true);
    EXPECT_EQ(c->target.Get(), p1);
    const float forced = c->lastTargetChange;
    c->ClearTarget();
    EXPECT_EQ(c->target.Get(), nullptr);
    EXPECT_EQ(c->lastTargetChange, forced);
}

TEST(TargetTest, AcquireTargetTakesTheNearestVisiblePlayer) {
    EnemyTestWorld t;
    auto* near = t.MakePlayer({0, 0, 3});
    auto* far = t.MakePlayer({0, 0, -6});
    MakeWall(t, {0, 1, 1.5f}, {4, 3, 0.5f});
    GeneralAIController* c = MakeEnemy(t, {0, 0, 0}).controller;

    c->AcquireTarget(10, false);
    EXPECT_EQ(c->target.Get(), far);
    c->AcquireTarget(10, true);
    EXPECT_EQ(c->target.Get(), near);
    // Nobody in range: the target stays.
    c->AcquireTarget(1, false);
    EXPECT_EQ(c->target.Get(), near);
}

TEST(TargetTest, AcquireTargetConsidersOnlyTenColliders) {
    EnemyTestWorld t;
    std::vector<engine::GameObject*> decoys;
    for (int i = 0; i < 10; ++i) {
        engine::GameObject* d = t.world.Create("Decoy");
        d->SetLayer(Layer("Player"));
        d->transform().SetPosition({0.1f * static_cast<float>(i), 0, 1});
        d->AddComponent<engine::SphereCollider>()->radius = 0.3f;
        decoys.push_back(d);
    }
    auto* player = t.MakePlayer({0, 0, 2});
    GeneralAIController* c = MakeEnemy(t, {0, 0, 0}).controller;

    // The query fills ten slots with the decoys; the player is the eleventh collider in range.
    std::array<engine::Collider*, 10> probe{};
    ASSERT_EQ(engine::Physics::OverlapSphere({0, 0, 0}, 5, probe, t.masks->playerMask), 10);
    ASSERT_EQ(
        std::count_if(probe.begin(), probe.end(),
                      [](engine::Collider* col) { return col && col->gameObject().name() == "Player"; }),
        0);
    c->AcquireTarget(5, true);
    EXPECT_EQ(c->target.Get(), nullptr);

    engine::Runtime::Destroy(decoys.back());
    t.world.Step();
    c->AcquireTarget(5, true);
    EXPECT_EQ(c->target.Get(), player);
}

struct ShotCase {
    const char* name;
    float splashRadius;
    int damage;
    int healthAfter;
};

TEST(ProjectileHitTest, AShotHitsThePlayerOnceAndSplashDoesNotAddToADirectHit) {
    for (const ShotCase c : {ShotCase{"plain", 0, 10, 90}, ShotCase{"splash", 3, 10, 90}}) {
        EnemyTestWorld t;
        auto* player = t.MakePlayer({0, 0, 4});
        Enemy shooter = MakeEnemy(t, {0, 0, 0});
        engine::GameObject* obj = t.world.Create("Shot");
        obj->SetLayer(Layer("PlayerTrigger"));
        obj->transform().SetPosition({0, 1, 0});
        auto* shot = obj->AddComponent<EnemyProjectile>();
        obj->AddComponent<engine::SphereCollider>()->isTrigger = true;
        shot->speed = 10;
        shot->splashRadius = c.splashRadius;
        shot->splashFalloffCurve = engine::Curve::Linear(0, 1, 1, 1);
        std::vector<engine::RaycastHit> sorted;
        shot->Init(shooter.body, c.damage);
        shot->Cast(true, true, {}, sorted, nullptr);

        const double hit = t.StepUntil([&] { return shot->windingDown; }, 2);
        EXPECT_NEAR(hit, 0.35, 0.1) << c.name;
        EXPECT_EQ(shot->hitPlayer.Get(), player) << c.name;
        t.world.Advance(0.5);
        EXPECT_EQ(player->health, c.healthAfter) << c.name;
    }
}

TEST(ProjectileHitTest, AKillingShotCountsOnePlayerDeath) {
    EnemyTestWorld t;
    auto* player = t.MakePlayer({0, 0, 3});
    Enemy shooter = MakeEnemy(t, {0, 0, 0});
    auto* shot = t.world.Create("Shot")->AddComponent<EnemyProjectile>();
    shot->gameObject().SetLayer(Layer("PlayerTrigger"));
    shot->transform().SetPosition({0, 1, 0});
    shot->gameObject().AddComponent<engine::SphereCollider>()->isTrigger = true;
    shot->speed = 10;
    std::vector<engine::RaycastHit> sorted;
    shot->Init(shooter.body, 500);
    shot->Cast(true, true, {}, sorted, nullptr);
    t.world.Advance(1);
    EXPECT_TRUE(player->isDead);
    EXPECT_EQ(RunReport::Data().value("playerDeaths", 0.0), 1.0);
}

TEST(ContactDamageTest, FirstContactHurtsAtMostOncePerSecond) {
    EnemyTestWorld t;
    auto* player = t.MakePlayer({10, 0, 0});
    Enemy e = MakeEnemy(t, {0, 0, 0});
    engine::GameObject* volume = t.world.Create("Contact", &e.body->gameObject());
    volume->SetLayer(Layer("Enemy"));
    auto* sphere = volume->AddComponent<engine::SphereCollider>();
    sphere->isTrigger = true;
    sphere->radius = 1;
    auto* contact = volume->AddComponent<EnemyContactDamage>();
    contact->instantDamage = 10;
    t.world.Step();

    auto moveTo = [&](engine::Vec3 p) {
        player->transform().SetPosition(p);
        t.world.Step(2);
    };
    moveTo({0.5f, 0, 0});
    EXPECT_EQ(player->health, 90);
    EXPECT_EQ(contact->contactPlayers.size(), 1u);
    moveTo({10, 0, 0});
    EXPECT_TRUE(contact->contactPlayers.empty());
    moveTo({0.5f, 0, 0}); // back within the second: no second hit
    EXPECT_EQ(player->health, 90);
    moveTo({10, 0, 0});
    t.world.Advance(1);
    moveTo({0.5f, 0, 0});
    EXPECT_EQ(player->health, 80);
}

TEST(GameplayHoldTest, EveryEntryEndsInIntroUntilTheRoomEndsIt) {
    EnemyTestWorld t;
    LevelRoom* room = t.MakeLevelRoom();
    room->allowGameplay = false;
    engine::GameObject* obj = t.world.Create("Grunt");
    auto* body = obj->AddComponent<GruntAI>();
    auto* controller = obj->AddComponent<GruntAIController>();
    t.world.Step();
    EXPECT_EQ(controller->state(), &controller->introState);
    for (SimpleFSM::State* s : {&controller->wanderState, &controller->attackState, &controller->idleState}) {
        controller->SetState(s);
        EXPECT_EQ(controller->state(), &controller->introState) << s->name;
        EXPECT_EQ(controller->stateName, "intro") << s->name;
    }
    room->allowGameplay = true;
    body->EndIntro();
    EXPECT_EQ(controller->state(), &controller->wanderState);
}

TEST(DropTest, OrbsFollowEachKillsShareOfTheRoomAndTheLastRoomDropsNone) {
    struct Case {
        const char* name;
        int chainLength;
        float first, second;
        size_t afterFirst, afterSecond;
    };
    for (const Case c : {Case{"shares", 3, 1, 3, 3, 11}, Case{"last room", 1, 1, 3, 0, 0},
                         Case{"no difficulty", 3, 0, 0, 0, 0}}) {
        EnemyTestWorld t;
        t.MakeLevelRoom(c.chainLength);
        Enemy a = MakeEnemy(t, {0, 0, 0}, c.first);
        Enemy b = MakeEnemy(t, {3, 0, 0}, c.second);
        ASSERT_EQ(t.room->enemies.size(), 2u) << c.name;
        a.body->Damage(kLocal, 100, false);
        EXPECT_EQ(XpObject::allXP().size(), c.afterFirst) << c.name;
        b.body->Damage(kLocal, 100, false);
        EXPECT_EQ(XpObject::allXP().size(), c.afterSecond) << c.name;
        EXPECT_TRUE(t.room->enemies.empty()) << c.name;
    }
}

TEST(ReportTest, KillsSpawnsAndClearedRoomsAreCounted) {
    EnemyTestWorld t;
    t.MakeLevelRoom();
    Enemy a = MakeEnemy(t, {0, 0, 0}, 1, E_ENEMY_TYPE::GRUNT);
    Enemy b = MakeEnemy(t, {3, 0, 0}, 1, E_ENEMY_TYPE::GRUNT);
    Enemy c = MakeEnemy(t, {6, 0, 0}, 2, E_ENEMY_TYPE::ELITE);
    for (Enemy e : {a, b, c})
        e.body->Damage(kLocal, 100, false);
    a.body->Die(kLocal); // a second death is no second kill
    const nlohmann::json& report = RunReport::Data();
    EXPECT_EQ(report["kills"].value("GRUNT", 0.0), 2.0);
    EXPECT_EQ(report["kills"].value("ELITE", 0.0), 1.0);
    EXPECT_EQ(report.value("enemiesSpawned", 0.0), 3.0);
    EXPECT_EQ(report.value("roomsCleared", 0.0), 1.0);
}

} // namespace
