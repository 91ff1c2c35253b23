// The bosses as the shipped templates build them, each in a small headless world: how their
// attacks escalate with health (tables of health fraction -> values), and the chains and edge cases
// that decide a fight.
#include <cmath>

#include <gtest/gtest.h>

#include "EnemyTestWorld.h"
#include "enemies/BossFightLog.h"
#include "enemies/BossUI.h"
#include "enemies/EnemyWorld.h"
#include "enemies/EnemyProjectile.h"
#include "enemies/HamberderMinibossAI.h"
#include "enemies/HamberderMinibossAIController.h"
#include "enemies/TankBossAI.h"
#include "enemies/TankBossAIController.h"
#include "enemies/WaspAIController.h"
#include "math/Rotation.h"
#include "services/RunReport.h"
#include "session/AttackerKinds.h"

namespace {

using enemies_test::EnemyTestWorld;

const engine::NetPlayer kLocal{1, "local", "u1"};

template <typename Body, typename Controller> struct Spawned {
    Body* body = nullptr;
    Controller* controller = nullptr;
};

template <typename Body, typename Controller>
Spawned<Body, Controller> Spawn(EnemyTestWorld& t, const char* kind, engine::Vec3 at) {
    engine::GameObject* obj =
        t.library.Instantiate(std::string("Prefabs/SinglePlayer/Enemies/") + kind, at, engine::Rotation::Identity());
    EXPECT_NE(obj, nullptr) << kind;
    if (!obj) return {};
    t.world.Step();
    return {obj->GetComponent<Body>(), obj->GetComponent<Controller>()};
}

int LiveShots(EnemyTestWorld& t) {
    int n = 0;
    t.world.runtime().ForEachRoot([&](const engine::GameObject& root) {
        const auto* shot = root.GetComponent<EnemyProjectile>();
        if (shot && root.activeInHierarchy() && !shot->windingDown) ++n;
    });
    return n;
}

// ---- Hamberder mini-boss.

using King = Spawned<HamberderMinibossAI, HamberderMinibossAIController>;

King MakeKing(EnemyTestWorld& t, engine::Vec3 at) {
    King k = Spawn<HamberderMinibossAI, HamberderMinibossAIController>(t, "HamberderMiniboss", at);
    if (!k.body) return k;
    // The construction defaults, whatever the template tunes.
    HamberderMinibossAI defaults;
    k.body->minTriangleJumps = defaults.minTriangleJumps;
    k.body->maxTriangleJumps = defaults.maxTriangleJumps;
    k.body->minChaseJumps = defaults.minChaseJumps;
    k.body->maxChaseJumps = defaults.maxChaseJumps;
    k.body->minLineJumps = defaults.minLineJumps;
    k.body->maxLineJumps = defaults.maxLineJumps;
    k.body->minJumpTimeGap = defaults.minJumpTimeGap;
    k.body->maxJumpTimeGap = defaults.maxJumpTimeGap;
    k.body->numShotsMin = defaults.numShotsMin;
    k.body->numShotsMax = defaults.numShotsMax;
    return k;
}

TEST(HamberderMinibossTest, RingsChainsAndPausesFollowHealthWithShieldsIgnored) {
    EnemyTestWorld t;
    King k = MakeKing(t, {0, 0, 0});
    ASSERT_TRUE(k.body);
    struct Row {
        float healthFraction;
        int shots, triangle, chase, line;
        float gap;
    };
    // p = (percent - 25) / 75: 1 at full health, 0 at a quarter or less; counts round up.
    const Row rows[] = {
        {1.0f, 8, 2, 4, 4, 1.0f},  {0.625f, 12, 4, 7, 7, 0.5f}, {0.5f, 14, 5, 8, 8, 1.0f / 3},
        {0.25f, 16, 6, 10, 10, 0}, {0.1f, 16, 6, 10, 10, 0},
    };
    k.body->startingHealth = 400;
    for (const Row& r : rows) {
        k.body->health = static_cast<int>(std::lround(400 * r.healthFraction));
        for (float shields : {0.0f, 50.0f}) {
            k.body->shields = shields;
            SCOPED_TRACE(testing::Message() << "health " << r.healthFraction << " shields " << shields);
            EXPECT_EQ(k.body->NumShots(), r.shots);
            EXPECT_EQ(k.body->TriangleJumps(), r.triangle);
            EXPECT_EQ(k.body->ChaseJumps(), r.chase);
            EXPECT_EQ(k.body->LineJumps(), r.line);
            EXPECT_NEAR(k.body->JumpTimeGap(), r.gap, 1e-4f);
            EXPECT_FLOAT_EQ(k.body->TriangleDist(), 5);
        }
    }
}

TEST(HamberderMinibossTest, ATriangleOfThreeLeapsComesBackToWhereItStartedWithARingEachLanding) {
    EnemyTestWorld t;
    t.BuildFloor(20);
    auto* player = t.MakePlayer({0, 0, 12});
    King k = MakeKing(t, {0, 0, 0});
    ASSERT_TRUE(k.body);
    k.body->minTriangleJumps = k.body->maxTriangleJumps = 3;
    k.body->minJumpTimeGap = k.body->maxJumpTimeGap = 0.2f;
    const engine::Vec3 start = k.body->transform().position();
    k.controller->SetState(&k.controller->introState); // no jobs of its own meanwhile
    k.body->StartSequence(k.body->doTriangleJumpsAsync(EnemyWorld::PlayerHandle(player)));
    int rings = 0;
    bool wasLeaping = false;
    float farthest = 0;
    const double took = t.StepUntil(
        [&] {
            if (wasLeaping && !k.body->leaping && ++rings == 1) {
                EXPECT_EQ(LiveShots(t), k.body->NumShots()) << "one full ring on landing";
            }
            wasLeaping = k.body->leaping;
            farthest = std::max(farthest, glm::distance(k.body->transform().position(), start));
            return k.controller->state() == &k.controller->wanderState;
        },
        15);
    ASSERT_GT(took, 0) << "the chain hands back to wandering";
    EXPECT_EQ(rings, 3);
    EXPECT_GT(farthest, 4.0f) << "it did travel the triangle";
    EXPECT_LT(glm::distance(k.body->transform().position(), start), 0.6f);
}

TEST(HamberderMinibossTest, AChaseThatLandsNearThePlayerMakesOneMoreLeapAndStops) {
    EnemyTestWorld t;
    t.BuildFloor(30);
    // 13 units away with 5-unit leaps: lands at 8, then at 3 (within 5: "last"), then one more.
    auto* player = t.MakePlayer({0, 0, 13});
    King k = MakeKing(t, {0, 0, 0});
    ASSERT_TRUE(k.body);
    k.body->minChaseJumps = k.body->maxChaseJumps = 10;
    k.controller->SetState(&k.controller->introState); // no jobs of its own meanwhile
    k.body->StartSequence(k.body->doChaseJumpsAsync(EnemyWorld::PlayerHandle(player)));
    const int before = k.body->shotNum; // one a take-off
    ASSERT_GT(t.StepUntil([&] { return k.controller->state() == &k.controller->wanderState; }, 30), 0);
    const int leaps = k.body->shotNum - before;
    EXPECT_EQ(leaps, 3);
}

TEST(HamberderMinibossTest, ALineStopsWhenItsFarEndIsWithinOneLeap) {
    EnemyTestWorld t;
    t.BuildFloor(8); // the floor ends 8 units on: the line's far end
    auto* player = t.MakePlayer({0, 0, 7});
    King k = MakeKing(t, {0, 0, -6});
    ASSERT_TRUE(k.body);
    k.controller->SetState(&k.controller->introState); // no jobs of its own meanwhile
    k.body->StartSequence(k.body->doLineJumpsAsync(EnemyWorld::PlayerHandle(player)));
    const int before = k.body->shotNum; // one a take-off
    ASSERT_GT(t.StepUntil([&] { return k.controller->state() == &k.controller->wanderState; }, 30), 0);
    const int leaps = k.body->shotNum - before;
    // From -6 with the edge at 8: leaps to -1 and 4; at 4 the far end lies under 5 units away.
    EXPECT_EQ(leaps, 2);
    EXPECT_LT(k.body->transform().position().z, 8.0f);
}

TEST(HamberderMinibossTest, DeathMidChainStopsItWhereItIsAndWakesNothing) {
    EnemyTestWorld t;
    t.BuildFloor(20);
    auto* player = t.MakePlayer({0, 0, 15});
    King k = MakeKing(t, {0, 0, 0});
    ASSERT_TRUE(k.body);
    k.controller->SetState(&k.controller->introState); // no jobs of its own meanwhile
    k.body->StartSequence(k.body->doChaseJumpsAsync(EnemyWorld::PlayerHandle(player)));
    t.world.Advance(HamberderAI::kWindUp + 0.3);
    ASSERT_TRUE(k.body->leaping);
    k.body->Damage(kLocal, 100000, false);
    t.world.Advance(2); // the body is removed 3 s after death
    EXPECT_TRUE(k.body->dead);
    EXPECT_EQ(k.controller->state(), &k.controller->deadState);
}

TEST(HamberderMinibossTest, ItClaimsTheBossBarWithItsNameAndFillsItDuringItsIntroduction) {
    EnemyTestWorld t;
    engine::GameObject* barObject = t.Instantiate("Prefabs/SinglePlayer/Enemies/BossUI");
    ASSERT_NE(barObject, nullptr);
    t.world.Step();
    BossUI* bar = BossUI::Instance();
    ASSERT_NE(bar, nullptr);
    King k = MakeKing(t, {0, 0, 0});
    ASSERT_TRUE(k.body);
    EXPECT_EQ(k.body->enemyUI.Get(), bar);
    EXPECT_FALSE(bar->IsShown());
    EXPECT_EQ(bar->nameText->text, k.body->bossName);
    k.body->DoIntroStuff();
    t.world.Step();
    EXPECT_TRUE(bar->IsShown());
    EXPECT_TRUE(k.body->DoingIntro());
    t.world.Advance(bar->introFillTime / 2);
    EXPECT_NEAR(bar->healthBar->fillAmount, 0.5f, 0.05f);
    t.world.Advance(HamberderMinibossAI::kIntroDuration);
    EXPECT_FALSE(k.body->DoingIntro());
    k.body->health = k.body->startingHealth / 2;
    t.world.Step();
    EXPECT_NEAR(bar->healthBar->fillAmount, 0.5f, 0.01f);
}

// ---- Tank.

using Tank = Spawned<TankBossAI, TankBossAIController>;

Tank MakeTank(EnemyTestWorld& t, engine::Vec3 at) {
    return Spawn<TankBossAI, TankBossAIController>(t, "TankBoss", at);
}

std::vector<TankBossAIController::Attack> MenuAttacks(int bossState) {
    const auto& m = TankBossAIController::MenuFor(bossState);
    return {m.attacks.begin(), m.attacks.begin() + m.size};
}

TEST(TankBossTest, PhasesSetTheTurretTheVolleyAndTheMenuAtTheirBoundaries) {
    using A = TankBossAIController::Attack;
    EnemyTestWorld t;
    Tank k = MakeTank(t, {0, 0, 0});
    ASSERT_TRUE(k.body);
    TankBossAI defaults;
    k.body->minTurretSpeed = defaults.minTurretSpeed;
    k.body->maxTurretSpeed = defaults.maxTurretSpeed;
    k.body->minStationaryShots = defaults.minStationaryShots;
    k.body->maxStationaryShots = defaults.maxStationaryShots;
    k.body->startingHealth = 1000;
    struct Row {
        int health, phase;
        float turret;
        int shots;
        std::vector<A> menu;
    };
    const std::vector<A> calm{A::Circle, A::Basic}, moving{A::Strafe, A::Ram},
        all{A::Ram, A::Basic, A::Circle, A::Strafe, A::Minions};
    const Row rows[] = {
        {1000, 0, 180, 3, calm}, {700, 0, 180, 3, calm},  {699, 1, 360, 5, moving},
        {400, 1, 360, 5, moving}, {399, 2, 540, 6, all},  {1, 2, 540, 6, all},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.health);
        k.body->health = r.health;
        k.body->UpdateBossState();
        EXPECT_EQ(k.body->GetBossState(), r.phase);
        EXPECT_FLOAT_EQ(k.body->TurretSpeed(), r.turret);
        EXPECT_EQ(k.body->RegularShots(), r.shots);
        EXPECT_EQ(MenuAttacks(r.phase), r.menu);
    }
    EXPECT_FLOAT_EQ(TankBossAIController::MenuFor(2).weights[4], 0.25f) << "minions are the rare fifth";
}

TEST(TankBossTest, OnePhaseChangeOrTwoAtOnceGivesOneMinionCall) {
    EnemyTestWorld t;
    Tank k = MakeTank(t, {0, 0, 0});
    ASSERT_TRUE(k.body);
    EXPECT_NE(k.controller->ChooseAttack(), TankBossAIController::Attack::Minions) << "no call at the first attack";
    k.body->Damage(kLocal, k.body->startingHealth * 7 / 10, false); // from phase 0 straight to 2
    ASSERT_EQ(k.body->GetBossState(), 2);
    EXPECT_EQ(k.controller->ChooseAttack(), TankBossAIController::Attack::Minions);
    EXPECT_FALSE(k.body->BossStateDidChange()) << "the change was used up";
}

TEST(TankBossTest, VolleysFireTheirCountsAndAStrafeOneShotPerFiveUnits) {
    EnemyTestWorld t;
    t.BuildFloor(30);
    auto* player = t.MakePlayer({0, 0, 12});
    Tank k = MakeTank(t, {0, 0, 0});
    ASSERT_TRUE(k.body);
    k.body->minStationaryShots = 3;
    k.body->maxStationaryShots = 6;
    t.MakeLevelRoom()->allowGameplay = false; // every attack's end lands in "intro": none of its own meanwhile
    k.controller->SetState(&k.controller->introState);
    k.controller->target = EnemyWorld::PlayerHandle(player);
    for (auto [health, shots] : {std::pair{1.0f, 3}, {0.5f, 5}, {0.2f, 6}}) {
        SCOPED_TRACE(health);
        k.body->health = static_cast<int>(static_cast<float>(k.body->startingHealth) * health);
        k.body->UpdateBossState();
        const int before = k.body->shotsFired;
        k.body->DoBasicAttack(player);
        t.world.Advance(TankBossAI::kBasicDuration + 0.2);
        EXPECT_EQ(k.body->shotsFired - before, shots);
    }
    const int before = k.body->shotsFired;
    k.body->DoCircleAttack();
    t.world.Advance(TankBossAI::kCircleDuration + 1.2);
    EXPECT_EQ(k.body->shotsFired - before, TankBossAI::kCircleShots);
    EXPECT_FALSE(k.body->overrideMovement);
    for (auto [units, shots] : {std::pair{12.0f, 3}, {10.0f, 2}, {5.0f, 1}, {3.0f, 1}})
        EXPECT_EQ(TankBossAI::StrafeShots(units), shots) << units;
}

TEST(TankBossTest, ARamNeedsSixUnitsOfGroundAheadAndCrushesEnemiesInItsWay) {
    EnemyTestWorld t;
    t.BuildFloor(5);
    auto* player = t.MakePlayer({0, 0, 4});
    Tank k = MakeTank(t, {0, 0, -1});
    ASSERT_TRUE(k.body);
    k.controller->SetState(&k.controller->introState);
    k.body->DoRamAttack(player); // under 6 units of floor toward the player
    EXPECT_FALSE(k.body->overrideMovement);
    EXPECT_TRUE(k.body->currentAttack.empty());

    // Anything else it drives into takes 1000.
    King other = MakeKing(t, {3, 0, 3});
    ASSERT_TRUE(other.body);
    k.body->OnColliderEnterTrigger(other.body->colliders().front().Get());
    EXPECT_TRUE(other.body->dead);
    const int health = k.body->health;
    k.body->OnColliderEnterTrigger(k.body->colliders().front().Get());
    EXPECT_EQ(k.body->health, health) << "never itself";
}

TEST(TankBossTest, AMinionCallDropsUpToFourWaspsRoundThePlayerThroughTheirEntry) {
    EnemyTestWorld t;
    t.BuildFloor(30);
    ASSERT_TRUE(t.library.LoadFromText("Test/Factory", R"({"name": "Factory", "components": [{"type": "PrefabFactory",
        "enemies": [{"prefab": "Prefabs/SinglePlayer/Enemies/Wasp", "path": "Prefabs/SinglePlayer/Enemies/Wasp"}]}]})"));
    ASSERT_NE(t.Instantiate("Test/Factory"), nullptr);
    t.MakeLevelRoom();
    auto* player = t.MakePlayer({0, 0, 0});
    Tank k = MakeTank(t, {0, 0, -15});
    ASSERT_TRUE(k.body);
    k.controller->SetState(&k.controller->introState);
    k.body->maxMinions = 6;
    k.body->DoMinionSpawn(player);
    t.world.Advance(3);
    ASSERT_EQ(k.body->minions.size(), 4u);
    for (const auto& m : k.body->minions) {
        ASSERT_TRUE(m.Get());
        auto* wasp = m->GetComponent<WaspAIController>();
        ASSERT_NE(wasp, nullptr);
        EXPECT_EQ(wasp->stateName, "minionSpawn");
    }
    // The second call stops at the limit of six; a third, at the limit, is a basic volley instead.
    k.body->DoMinionSpawn(player);
    t.world.Advance(3);
    EXPECT_EQ(k.body->minions.size(), 6u);
    const int shots = k.body->shotsFired;
    k.body->DoMinionSpawn(player);
    EXPECT_EQ(k.body->currentAttack, "basic");
    t.world.Advance(TankBossAI::kBasicDuration + 0.2);
    EXPECT_GT(k.body->shotsFired, shots);
    EXPECT_EQ(k.body->minions.size(), 6u);
}

// ---- The report's "bosses".

TEST(BossFightLogTest, HitsAreBookedToTheAttackBegunLastAndTheFightIsTimedFromTheIntroductionsEnd) {
    EnemyTestWorld t;
    constexpr int kView = 41;
    BossFightLog::Joined(kView, E_ENEMY_TYPE::TANK_BOSS, {"ram", "basic"});
    AttackerKinds::NoteHit(kView, 5); // before any attack: its body, driving
    BossFightLog::AttackBegan(kView, 1);
    AttackerKinds::NoteHit(kView, 7);
    AttackerKinds::NoteHit(kView, 3);
    AttackerKinds::NoteHit(kView + 1, 50); // someone else's
    t.world.Advance(2);
    BossFightLog::IntroductionEnded(kView);
    BossFightLog::PhaseReached(kView, 2);
    BossFightLog::PhaseReached(kView, 1); // phases only climb
    t.world.Advance(4);
    BossFightLog::Died(kView);
    t.world.Advance(1);
    RunReport::Compose();
    const nlohmann::json& bosses = RunReport::Data()["bosses"];
    ASSERT_EQ(bosses.size(), 1u) << bosses;
    const nlohmann::json& b = bosses[0];
    EXPECT_EQ(b["kind"], "TANK_BOSS");
    EXPECT_EQ(b["killed"], true);
    EXPECT_NEAR(b["seconds"].get<double>(), 4.0, 0.05);
    EXPECT_EQ(b["phasesReached"], 3);
    EXPECT_TRUE(b["damageByAttack"]["basic"].is_number_integer());
    EXPECT_EQ(b["damageByAttack"]["basic"], 10);
    EXPECT_EQ(b["damageByAttack"]["ram"], 0);
    EXPECT_EQ(b["damageByAttack"]["contact"], 5);
}

} // namespace
