// The bosses as the shipped templates build them, each in a small headless world: how their
// attacks escalate with health (tables of health fraction -> values), and the chains and edge cases
// that decide a fight.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "EnemyTestWorld.h"
#include "enemies/BossFightLog.h"
#include "net/Network.h"
#include "enemies/BossUI.h"
#include "enemies/EnemyWorld.h"
#include "enemies/EnemyProjectile.h"
#include "enemies/HamberderMinibossAI.h"
#include "enemies/HamberderMinibossAIController.h"
#include "enemies/HeavyDroneMinibossAI.h"
#include "enemies/HeavyDroneMinibossAIController.h"
#include "enemies/TankBossAI.h"
#include "enemies/TankBossAIController.h"
#include "enemies/VolleyProjectile.h"
#include "enemies/WaspAI.h"
#include "enemies/WaspAIController.h"
#include "math/Rotation.h"
#include "physics/BoxCollider.h"
#include "navigation/NavAgent.h"
#include "render/Camera.h"
#include "services/RunReport.h"
#include "session/AttackerKinds.h"

namespace {

using enemies_test::EnemyTestWorld;

const engine::NetPlayer kLocal{1, "local", "u1"};

// Both pointers stay null when the prefab can't be built, so a test asserts on body before it uses
// either of them.
template <typename Body, typename Controller> struct Spawned {
    Body* body = nullptr;
    Controller* controller = nullptr;
};

// Builds a boss from its shipped template and steps the world once, so its start-up has run before
// the caller sees it. A missing prefab is reported with EXPECT and an empty result, because
// gtest's ASSERT macros can't be used in a function that returns a value.
template <typename Body, typename Controller>
Spawned<Body, Controller> Spawn(EnemyTestWorld& t, const char* kind, engine::Vec3 at) {
    engine::GameObject* obj =
        t.library.Instantiate(std::string("Prefabs/SinglePlayer/Enemies/") + kind, at, engine::Rotation::Identity());
    EXPECT_NE(obj, nullptr) << kind;
    if (!obj) return {};
    t.world.Step();
    return {obj->GetComponent<Body>(), obj->GetComponent<Controller>()};
}

// Drops the height, so that distances are measured along the ground and a hovering body or a
// raised muzzle adds nothing to them.
engine::Vec3 Flat(engine::Vec3 v) {
    return {v.x, 0, v.z};
}

// Counts root objects only, so a projectile parented to something else is left out. Inactive shots
// and those winding down are skipped too, since they may still exist in the world after their
// flight.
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

// Only the ranges for jumps, pauses and ring sizes are put back. Health and the remaining tuning
// stay as the template has them, so a test that depends on a certain health sets it itself.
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

// At 62.5 percent health p is 0.5, halfway between the ends: 12 shots between 8 and 16, 4 triangle
// jumps between 2 and 6. At 50 percent p is 1/3, so the shots come to 16 - 8/3 = 13.33 and round
// up to 14. Below a quarter p stays at 0, so the last two rows are alike.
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
    // With 400 as the full value, the fractions in the table are whole numbers of health points
    // (62.5 percent is 250), so rounding to an int doesn't shift p.
    k.body->startingHealth = 400;
    for (const Row& r : rows) {
        k.body->health = static_cast<int>(std::lround(400 * r.healthFraction));
        // Every row runs bare and with 50 shields against the same expected values; a formula that
        // let shields into the percentage would fail the second pass.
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
    // Equal ends make the range a single value, so the count and the pause no longer depend on
    // health.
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
            // A landing is the step on which leaping turns from true to false. The increment sits
            // behind the two flags, so it runs once per landing. The shots are compared only at
            // the first one, because bolts from an earlier ring may still be flying when a later
            // ring is fired.
            if (wasLeaping && !k.body->leaping && ++rings == 1) {
                EXPECT_EQ(LiveShots(t), k.body->NumShots()) << "one full ring on landing";
            }
            wasLeaping = k.body->leaping;
            farthest = std::max(farthest, glm::distance(k.body->transform().position(), start));
            return k.controller->state() == &k.controller->wanderState;
        },
        15);
    // StepUntil gives a positive time when its condition came true, so this also fails if the
    // chain never gets back to wandering within 15 seconds.
    ASSERT_GT(took, 0) << "the chain hands back to wandering";
    EXPECT_EQ(rings, 3);
    // Without this check a boss that hopped on the spot, or never moved, would also end where it
    // started and pass the next one.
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
    // Ten jumps are far more than the chase needs, so stopping after three shows that nearness to
    // the player ended it and not the count.
    k.body->minChaseJumps = k.body->maxChaseJumps = 10;
    k.controller->SetState(&k.controller->introState); // no jobs of its own meanwhile
    k.body->StartSequence(k.body->doChaseJumpsAsync(EnemyWorld::PlayerHandle(player)));
    // The count is read after the sequence has started but before the world is stepped, and the
    // difference is taken at the end, so shots numbered earlier don't matter.
    const int before = k.body->shotNum; // one a take-off
    ASSERT_GT(t.StepUntil([&] { return k.controller->state() == &k.controller->wanderState; }, 30), 0);
    const int leaps = k.body->shotNum - before;
    EXPECT_EQ(leaps, 3);
}

TEST(HamberderMinibossTest, ALineStopsWhenItsFarEndIsWithinOneLeap) {
    EnemyTestWorld t;
    t.BuildFloor(8); // the floor ends 8 units on: the line's far end
    auto* player = t.MakePlayer({0, 0, 7});
    // At full health the default line is four leaps long, as the table above shows, so two leaps
    // can only come from the edge of the floor.
    King k = MakeKing(t, {0, 0, -6});
    ASSERT_TRUE(k.body);
    k.controller->SetState(&k.controller->introState); // no jobs of its own meanwhile
    k.body->StartSequence(k.body->doLineJumpsAsync(EnemyWorld::PlayerHandle(player)));
    const int before = k.body->shotNum; // one a take-off
    ASSERT_GT(t.StepUntil([&] { return k.controller->state() == &k.controller->wanderState; }, 30), 0);
    const int leaps = k.body->shotNum - before;
    // From -6 with the edge at 8: leaps to -1 and 4; at 4 the far end lies under 5 units away.
    EXPECT_EQ(leaps, 2);
    // A further leap of 5 from z = 4 would have ended at 9, beyond the edge.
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
    // The wind-up plus 0.3 seconds puts the boss in the air, and the next assertion makes sure of
    // it. Dying on the ground wouldn't test an interrupted leap.
    t.world.Advance(HamberderAI::kWindUp + 0.3);
    ASSERT_TRUE(k.body->leaping);
    k.body->Damage(kLocal, 100000, false);
    // Two seconds leave room for a surviving chain to carry on, yet stay under the three after
    // which the body is gone and k.body could no longer be read.
    t.world.Advance(2); // the body is removed 3 s after death
    EXPECT_TRUE(k.body->dead);
    // A chain that runs to its end sets the wander state, so a sequence that outlived the boss
    // would show up here as a state other than dead.
    EXPECT_EQ(k.controller->state(), &k.controller->deadState);
}

TEST(HamberderMinibossTest, ItClaimsTheBossBarWithItsNameAndFillsItDuringItsIntroduction) {
    EnemyTestWorld t;
    // The bar is built and stepped before the boss, so that BossUI::Instance() is already there
    // when the boss starts up and looks for it.
    engine::GameObject* barObject = t.Instantiate("Prefabs/SinglePlayer/Enemies/BossUI");
    ASSERT_NE(barObject, nullptr);
    t.world.Step();
    BossUI* bar = BossUI::Instance();
    ASSERT_NE(bar, nullptr);
    King k = MakeKing(t, {0, 0, 0});
    ASSERT_TRUE(k.body);
    EXPECT_EQ(k.body->enemyUI.Get(), bar);
    // Claiming the bar sets its name but leaves it hidden; it is DoIntroStuff that brings it up.
    EXPECT_FALSE(bar->IsShown());
    EXPECT_EQ(bar->nameText->text, k.body->bossName);
    k.body->DoIntroStuff();
    t.world.Step();
    EXPECT_TRUE(bar->IsShown());
    EXPECT_TRUE(k.body->DoingIntro());
    // The fill runs evenly over introFillTime, so half of that time should show about half a bar,
    // whatever the boss's health is.
    t.world.Advance(bar->introFillTime / 2);
    EXPECT_NEAR(bar->healthBar->fillAmount, 0.5f, 0.05f);
    // Half the fill time has passed already, so a whole kIntroDuration more is sure to go beyond
    // the end of the introduction.
    t.world.Advance(HamberderMinibossAI::kIntroDuration);
    EXPECT_FALSE(k.body->DoingIntro());
    // Once the introduction is over the bar follows health. The integer division may lose half a
    // point when startingHealth is odd, which the tolerance of 0.01 absorbs.
    k.body->health = k.body->startingHealth / 2;
    t.world.Step();
    EXPECT_NEAR(bar->healthBar->fillAmount, 0.5f, 0.01f);
}

// ---- Tank.

using Tank = Spawned<TankBossAI, TankBossAIController>;

// Unlike MakeKing this keeps the template's tuning, so a test with fixed expectations puts in the
// values it relies on.
Tank MakeTank(EnemyTestWorld& t, engine::Vec3 at) {
    return Spawn<TankBossAI, TankBossAIController>(t, "TankBoss", at);
}

// A menu holds its attacks in an array with a separate size. Copying only the first size entries
// keeps unused slots out of the comparison, which also checks the order.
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
    // Each boundary is tried on both sides: 70 percent still counts as phase 0 and 69.9 as phase
    // 1, 40 percent as phase 1 and 39.9 as phase 2. The turret goes from 180 to 540 in equal
    // steps. The volley's midpoint between 3 and 6 is 4.5, which becomes 5.
    const Row rows[] = {
        {1000, 0, 180, 3, calm}, {700, 0, 180, 3, calm},  {699, 1, 360, 5, moving},
        {400, 1, 360, 5, moving}, {399, 2, 540, 6, all},  {1, 2, 540, 6, all},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.health);
        k.body->health = r.health;
        // Health is written directly here and not through Damage, so the phase has to be brought
        // up to date by hand before it is read.
        k.body->UpdateBossState();
        EXPECT_EQ(k.body->GetBossState(), r.phase);
        EXPECT_FLOAT_EQ(k.body->TurretSpeed(), r.turret);
        EXPECT_EQ(k.body->RegularShots(), r.shots);
        EXPECT_EQ(MenuAttacks(r.phase), r.menu);
    }
    // Weights run parallel to the attacks, so index 4 belongs to Minions, the last entry of the
    // phase 2 menu.
    EXPECT_FLOAT_EQ(TankBossAIController::MenuFor(2).weights[4], 0.25f) << "minions are the rare fifth";
}

TEST(TankBossTest, OnePhaseChangeOrTwoAtOnceGivesOneMinionCall) {
    EnemyTestWorld t;
    Tank k = MakeTank(t, {0, 0, 0});
    ASSERT_TRUE(k.body);
    // The phase 0 menu holds only Circle and Basic, so a minion call here could only come from a
    // phase change wrongly noted at start-up.
    EXPECT_NE(k.controller->ChooseAttack(), TankBossAIController::Attack::Minions) << "no call at the first attack";
    // Seven tenths of the health leave 30 percent, below both the 70 and the 40 percent boundary,
    // so a single hit crosses two phases.
    k.body->Damage(kLocal, k.body->startingHealth * 7 / 10, false); // from phase 0 straight to 2
    ASSERT_EQ(k.body->GetBossState(), 2);
    // In phase 2 an ordinary draw could also give Minions, so the check that the change is used up
    // matters as well: it shows that this choice consumed it and the next one is free.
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
    // The three fractions fall into phases 0, 1 and 2, which give 3, 5 and 6 shots from the range
    // set above. UpdateBossState is needed again because health is set directly.
    for (auto [health, shots] : {std::pair{1.0f, 3}, {0.5f, 5}, {0.2f, 6}}) {
        SCOPED_TRACE(health);
        k.body->health = static_cast<int>(static_cast<float>(k.body->startingHealth) * health);
        k.body->UpdateBossState();
        // shotsFired keeps adding up over the tank's life, so each volley is measured as a
        // difference. The advance runs slightly past the attack's length to let the last shot out.
        const int before = k.body->shotsFired;
        k.body->DoBasicAttack(player);
        t.world.Advance(TankBossAI::kBasicDuration + 0.2);
        EXPECT_EQ(k.body->shotsFired - before, shots);
    }
    const int before = k.body->shotsFired;
    k.body->DoCircleAttack();
    t.world.Advance(TankBossAI::kCircleDuration + 1.2);
    EXPECT_EQ(k.body->shotsFired - before, TankBossAI::kCircleShots);
    // The attack took over the tank's movement; a flag left set would keep it from being steered
    // normally afterwards.
    EXPECT_FALSE(k.body->overrideMovement);
    // The count is units / 5 rounded up: 12 gives 2.4 and so 3, exactly 10 gives 2, and 3 gives
    // 0.6 and so still one shot.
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
    // A refused ram must leave nothing behind: movement stays with the normal steering and no
    // attack name is set.
    EXPECT_FALSE(k.body->overrideMovement);
    EXPECT_TRUE(k.body->currentAttack.empty());

    // Anything else it drives into takes 1000.
    King other = MakeKing(t, {3, 0, 3});
    ASSERT_TRUE(other.body);
    // The trigger callback is called directly with one of the other boss's colliders, so the
    // outcome doesn't depend on the two bodies really meeting in the physics.
    k.body->OnColliderEnterTrigger(other.body->colliders().front().Get());
    EXPECT_TRUE(other.body->dead);
    const int health = k.body->health;
    // The tank's own collider goes through the same callback. Without an exception for itself it
    // would take the crushing damage.
    k.body->OnColliderEnterTrigger(k.body->colliders().front().Get());
    EXPECT_EQ(k.body->health, health) << "never itself";
}

TEST(TankBossTest, AMinionCallDropsUpToFourWaspsRoundThePlayerThroughTheirEntry) {
    EnemyTestWorld t;
    // The session layer hands out view ids, by which the report books the wasps' hits.
    engine::Network net;
    net.Attach(t.world.runtime());
    engine::Network::SetCurrent(&net);
    t.BuildFloor(30);
    // The tank makes its wasps during its own set-up, so the factory that knows the wasp prefab
    // must exist before MakeTank runs.
    ASSERT_TRUE(t.library.LoadFromText("Test/Factory", R"({"name": "Factory", "components": [{"type": "PrefabFactory",
        "enemies": [{"prefab": "Prefabs/SinglePlayer/Enemies/Wasp", "path": "Prefabs/SinglePlayer/Enemies/Wasp"}]}]})"));
    ASSERT_NE(t.Instantiate("Test/Factory"), nullptr);
    t.MakeLevelRoom();
    auto* player = t.MakePlayer({0, 0, 0});
    Tank k = MakeTank(t, {0, 0, -15});
    ASSERT_TRUE(k.body);
    k.controller->SetState(&k.controller->introState);
    // Four wasps come with a call, so a limit of six is reached partway through the second: 4 + 2.
    k.body->maxMinions = 6;
    k.body->DoMinionSpawn(player);
    t.world.Advance(3);
    ASSERT_EQ(k.body->minions.size(), 4u);
    for (const auto& m : k.body->minions) {
        ASSERT_TRUE(m.Get());
        auto* wasp = m->GetComponent<WaspAIController>();
        ASSERT_NE(wasp, nullptr);
        // The wasps have to come in through their minion entry state and not through the ordinary
        // start of a wasp placed in a room.
        EXPECT_EQ(wasp->stateName, "minionSpawn");
    }
    // The second call stops at the limit of six; a third, at the limit, is a basic volley instead.
    k.body->DoMinionSpawn(player);
    t.world.Advance(3);
    EXPECT_EQ(k.body->minions.size(), 6u);
    // Taken before the third call, because a volley raises shotsFired while a minion call at the
    // limit must not raise the number of minions.
    const int shots = k.body->shotsFired;
    k.body->DoMinionSpawn(player);
    EXPECT_EQ(k.body->currentAttack, "basic");
    t.world.Advance(TankBossAI::kBasicDuration + 0.2);
    EXPECT_GT(k.body->shotsFired, shots);
    EXPECT_EQ(k.body->minions.size(), 6u);

    // The wasps' hits count for the tank's minion calls (for the player, they are the wasps'), even
    // while it is busy with a volley.
    const int64_t byWasps = player->damageTakenByKind[static_cast<size_t>(E_ENEMY_TYPE::WASP)];
    EXPECT_GT(byWasps, 0) << "six wasps round a player who stands still";
    // Six wasps with 2 damage each add 12 to the report only. NoteHit is called directly, so the
    // player's tally read above doesn't change.
    for (const auto& m : k.body->minions) AttackerKinds::NoteHit(m->GetComponent<WaspAI>()->GetNetworkView()->viewId(), 2);
    // Data holds what the last Compose gathered, so the report is composed after the final hit and
    // before it is read.
    RunReport::Compose();
    const nlohmann::json& bosses = RunReport::Data()["bosses"];
    ASSERT_EQ(bosses.size(), 1u) << bosses;
    EXPECT_EQ(bosses[0]["damageByAttack"]["minions"], byWasps + 12) << bosses;
    // The network object is a local of this test, so the current pointer is cleared before that
    // object goes out of scope.
    engine::Network::SetCurrent(nullptr);
}

// Looks at the object's own active flag, which splits the wasps into awake and asleep. Adding both
// counts gives the total in the world, and the tests use that sum to show that a call neither
// makes nor destroys any.
int WaspObjects(EnemyTestWorld& t, bool awake) {
    int n = 0;
    t.world.runtime().ForEachRoot([&](const engine::GameObject& root) {
        if (root.GetComponent<WaspAI>() && root.activeSelf() == awake) ++n;
    });
    return n;
}

// Compares pointers, so it answers for this very enemy and not for another of the same kind.
bool InRoom(const LevelRoom& room, IEnemy* e) {
    return std::find(room.enemies.begin(), room.enemies.end(), e) != room.enemies.end();
}

TEST(TankBossTest, ItsWaspsAreMadeAtSetUpAndADeadOneSleepsUntilACallWakesItWhole) {
    EnemyTestWorld t;
    t.BuildFloor(30);
    ASSERT_TRUE(t.library.LoadFromText("Test/Factory", R"({"name": "Factory", "components": [{"type": "PrefabFactory",
        "enemies": [{"prefab": "Prefabs/SinglePlayer/Enemies/Wasp", "path": "Prefabs/SinglePlayer/Enemies/Wasp"}]}]})"));
    ASSERT_NE(t.Instantiate("Test/Factory"), nullptr);
    LevelRoom* room = t.MakeLevelRoom();
    auto* player = t.MakePlayer({0, 0, 0});
    Tank k = MakeTank(t, {0, 0, -15});
    ASSERT_TRUE(k.body);
    k.controller->SetState(&k.controller->introState);
    const int kept = k.body->maxMinions;
    // With a limit of five or more, the first call of four leaves at least one wasp asleep, so the
    // later call has both a fresh sleeper and the fallen one to wake.
    ASSERT_GE(kept, 5);
    EXPECT_EQ(WaspObjects(t, false), kept) << "all asleep before the first call";
    EXPECT_EQ(WaspObjects(t, true), 0);
    EXPECT_TRUE(room->enemies.size() == 1 && InRoom(*room, k.body)) << "sleeping wasps are not in the room";

    k.body->DoMinionSpawn(player);
    t.world.Advance(3);
    ASSERT_EQ(k.body->minions.size(), 4u);
    EXPECT_EQ(WaspObjects(t, true) + WaspObjects(t, false), kept) << "the call made nothing new";
    // This pointer is used again after the wasp has died. That works only because a dead minion is
    // put to sleep; a destroyed one would leave it dangling.
    auto* fallen = k.body->minions.front()->GetComponent<WaspAI>();
    ASSERT_TRUE(fallen && InRoom(*room, fallen));
    // Counts the solid colliders that are enabled while the wasp is alive. Death switches
    // colliders off, so this number is what the reawakened wasp is compared with. Triggers are
    // left out.
    const int bodyColliders = [&] {
        int n = 0;
        for (const auto& c : fallen->colliders()) n += c.Get() && c->enabled() && !c->isTrigger ? 1 : 0;
        return n;
    }();
    // Guards the later comparison, which would mean nothing if both counts were zero.
    ASSERT_GT(bodyColliders, 0);

    fallen->Damage(kLocal, 100000, false);
    ASSERT_TRUE(fallen->dead);
    // Half a second more than the three seconds after which a dead body is normally removed.
    t.world.Advance(3.5);
    EXPECT_FALSE(fallen->gameObject().activeSelf()) << "asleep again at the end of its death, not destroyed";
    EXPECT_FALSE(InRoom(*room, fallen));
    // Drops the fallen wasp from the list, so that its place counts as free at the next call: four
    // become three.
    k.body->RefreshMinionList();
    EXPECT_EQ(k.body->minions.size(), 3u);

    // The next call wakes sleeping wasps, the fallen one among them, as good as new.
    k.body->DoMinionSpawn(player);
    t.world.Advance(3);
    // With a limit of 6, three wasps are awake and three asleep, so the call wakes min(4, 3) = 3
    // and ends with 6. Up to a limit of 7 the call wakes every sleeper, which is how the fallen
    // one is sure to be among them.
    EXPECT_EQ(k.body->minions.size(), 3u + std::min(4u, static_cast<unsigned>(kept - 3)));
    EXPECT_EQ(WaspObjects(t, true) + WaspObjects(t, false), kept);
    ASSERT_TRUE(fallen->gameObject().activeSelf());
    EXPECT_FALSE(fallen->dead);
    EXPECT_EQ(fallen->health, fallen->startingHealth);
    EXPECT_TRUE(InRoom(*room, fallen));
    EXPECT_EQ(fallen->gameObject().GetComponent<WaspAIController>()->stateName, "minionSpawn");
    ASSERT_TRUE(fallen->enemyUI.Get());
    EXPECT_TRUE(fallen->enemyUI->gameObject().activeSelf());
    int woken = 0;
    for (const auto& c : fallen->colliders()) woken += c.Get() && c->enabled() && !c->isTrigger ? 1 : 0;
    EXPECT_EQ(woken, bodyColliders) << "its body colliders are back on";
    // Enabled colliders alone aren't enough: the lookup from collider to enemy must find the wasp
    // again, or a hit on the collider couldn't be traced back to it.
    for (const auto& c : fallen->colliders()) {
        if (c.Get() && c->enabled()) {
            EXPECT_EQ(EnemyWorld::EnemyForCollider(c.Get()), fallen);
        }
    }
}

// ---- Heavy-drone mini-boss.

using Gunship = Spawned<HeavyDroneMinibossAI, HeavyDroneMinibossAIController>;

Gunship MakeGunship(EnemyTestWorld& t, engine::Vec3 at) {
    return Spawn<HeavyDroneMinibossAI, HeavyDroneMinibossAIController>(t, "HeavyDroneMiniboss", at);
}

// Degrees from the +z axis, positive toward +x, between -180 and 180. For a player straight ahead
// on +z the sign therefore tells which side the boss is facing.
float Yaw(const engine::Transform& t) {
    const engine::Vec3 f = t.forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

TEST(HeavyDroneMinibossTest, ItsAttacksEscalateWithHealthWithShieldsIgnored) {
    EnemyTestWorld t;
    t.BuildFloor(20);
    Gunship g = MakeGunship(t, {0, 0, 0});
    ASSERT_TRUE(g.body);
    ASSERT_NE(g.body->navAgent(), nullptr);
    // The strafe times in the table rest on this speed: 12 units take 12 / (4 * 3) = 1 s at full
    // health and 12 / (8 * 3) = 0.5 s at a quarter.
    g.body->navAgent()->speed = 3;
    // With 800 as the full value, the fractions in the table are whole numbers of points, for
    // instance 425 for 0.53125, so p comes out exactly as listed.
    g.body->startingHealth = 800;
    struct Row {
        float healthFraction;
        int phase;
        float sweepSeconds;
        int sweepShots;
        float volleySeconds;
        int volleyShots;
        float strafePerUnit, strafeSecondsFor12, keepOffFor8, waitFor2_2;
    };
    // The shipped tuning; p = (percent - 25) / 75. Counts round to the nearest, halves to even
    // (p = 0.375 gives 14.5 sweep shots: 14, and 8.5 volley shells: 8).
    const Row rows[] = {
        {1.0f, 0, 2.4f, 12, 3.0f, 6, 0.2f, 1.0f, 24, 2.2f},
        {0.625f, 0, 2.1f, 14, 2.7f, 8, 0.35f, 12.0f / 18, 16, 1.2f},
        {0.53125f, 0, 2.025f, 14, 2.625f, 8, 0.3875f, 12.0f / 19.5f, 14, 0.95f},
        {0.5f, 0, 2.0f, 15, 2.6f, 9, 0.4f, 0.6f, 8 * (5.0f / 3), 0.2f + 2.0f / 3},
        {0.49f, 1, 1.992f, 15, 2.592f, 9, 0.404f, 12.0f / 20.16f, 13.12f, 0.84f},
        {0.25f, 1, 1.8f, 16, 2.4f, 10, 0.5f, 0.5f, 8, 0.2f},
        {0.1f, 2, 1.8f, 16, 2.4f, 10, 0.5f, 0.5f, 8, 0.2f},
    };
    // Phase boundaries belong to the upper phase: 50 percent is still 0 and 25 percent still 1.
    // The distance kept is 8 * (1 + 2p), so p = 0.5 gives 16. The wait is 0.2 + (2.2 - 0.2) * p,
    // so the same p gives 1.2.
    for (const Row& r : rows) {
        g.body->health = static_cast<int>(std::lround(800 * r.healthFraction));
        for (float shields : {0.0f, 60.0f}) {
            g.body->shields = shields;
            SCOPED_TRACE(testing::Message() << "health " << r.healthFraction << " shields " << shields);
            EXPECT_EQ(HeavyDroneMinibossAI::PhaseFor(g.body->HealthPercentage()), r.phase);
            EXPECT_NEAR(g.body->SweepAttackDuration(), r.sweepSeconds, 1e-3f);
            EXPECT_EQ(g.body->SweepShots(), r.sweepShots);
            EXPECT_NEAR(g.body->VolleyAttackDuration(), r.volleySeconds, 1e-3f);
            EXPECT_EQ(g.body->VolleyShots(), r.volleyShots);
            EXPECT_NEAR(g.body->StrafeShotsPerUnit(), r.strafePerUnit, 1e-3f);
            EXPECT_NEAR(g.body->StrafeDuration(12), r.strafeSecondsFor12, 2e-3f);
            EXPECT_NEAR(g.controller->KeepOff(8), r.keepOffFor8, 1e-2f);
            EXPECT_NEAR(g.controller->AttackWait(2.2f), r.waitFor2_2, 1e-3f);
        }
    }
    // The construction defaults: a strafe at 4 times the agent's speed with a shot per 5 units at
    // full health, at 8 times with one per 2 units at a quarter.
    HeavyDroneMinibossAI defaults;
    EXPECT_FLOAT_EQ(defaults.minStrafeShotsPerUnit, 0.2f);
    EXPECT_FLOAT_EQ(defaults.maxStrafeShotsPerUnit, 0.5f);
    EXPECT_EQ(defaults.sweepShotDamage, 20);
    EXPECT_EQ(defaults.strafeShotDamage, 20);
    EXPECT_EQ(defaults.volleyShotDamage, 40);
}

TEST(HeavyDroneMinibossTest, TheDrawFavoursStrafesTwiceOverSweepsAndABlockedLineMakesAVolley) {
    int counts[3] = {};
    // The ratios stand for weights of 1 : 2 : 1.5, so 9000 draws should give about 2000 sweeps,
    // 4000 strafes and 3000 volleys. The tolerances of a tenth leave room for chance.
    for (int i = 0; i < 9000; ++i) ++counts[static_cast<int>(HeavyDroneMinibossAIController::ChooseAttack())];
    EXPECT_NEAR(static_cast<double>(counts[1]) / counts[0], 2.0, 0.2) << counts[0] << " " << counts[1];
    EXPECT_NEAR(static_cast<double>(counts[2]) / counts[0], 1.5, 0.15) << counts[2];

    EnemyTestWorld t;
    t.BuildFloor(20);
    // A wall between the two: neither a sweep nor a strafe can start.
    engine::GameObject* wall = t.world.Create("Wall");
    wall->SetLayer(enemies_test::Layer("Occluder"));
    wall->transform().SetPosition({0, 1, 5});
    wall->AddComponent<engine::BoxCollider>()->size = {8, 3, 0.5f};
    auto* player = t.MakePlayer({0, 0, 10});
    Gunship g = MakeGunship(t, {0, 0, 0});
    ASSERT_TRUE(g.body);
    // Both attacks report failure when they can't start, and the controller relies on that to fall
    // back to a volley.
    EXPECT_FALSE(g.body->SweepAttack(player));
    EXPECT_FALSE(g.body->StrafeAttack(player));
    g.controller->target = EnemyWorld::PlayerHandle(player);
    // A volley comes up in a third of free draws anyway, so one pass would prove little. Six in a
    // row by luck alone would happen about once in 729 runs.
    for (int i = 0; i < 6; ++i) {
        g.controller->SetState(&g.controller->attackState);
        EXPECT_EQ(g.controller->lastAttack, HeavyDroneMinibossAIController::Attack::Volley);
        g.controller->SetState(&g.controller->introState);
        // Stops the volley that was just begun, so that the next round enters the attack state
        // with nothing still running.
        g.body->StopAllSequences();
    }
}

TEST(HeavyDroneMinibossTest, ASweepStartsOnTheNearerSideAndFiresItsShotsAfterAQuietQuarter) {
    EnemyTestWorld t;
    t.BuildFloor(30);
    auto* player = t.MakePlayer({0, 0, 12});
    Gunship g = MakeGunship(t, {0, 0, 0});
    ASSERT_TRUE(g.body);
    g.controller->SetState(&g.controller->introState); // no jobs of its own meanwhile
    g.body->transform().SetRotation(engine::Rotation::AngleAxis(30, {0, 1, 0})); // already turned right
    // Shots and duration depend on health, so they are read before the attack as the values it
    // will use.
    const int shots = g.body->SweepShots();
    const float duration = g.body->SweepAttackDuration();
    ASSERT_TRUE(g.body->SweepAttack(player));
    EXPECT_TRUE(g.body->overrideMovement);
    // Just short of a quarter of the sweep, the stretch in which the warning line shows and
    // nothing is fired.
    t.world.Advance(duration * 0.24);
    EXPECT_EQ(g.body->shotsFired, 0) << "nothing in the first quarter";
    EXPECT_TRUE(g.body->warningLine.Get()->activeSelf()) << "the line it will rake shows";
    EXPECT_GT(Yaw(g.body->transform()), 15.0f) << "it begins on the side it faced";
    int live = 0;
    // The attack gives back movement control when it ends, so overrideMovement turning false marks
    // the end. The extra second is only a limit against waiting too long.
    t.StepUntil([&] { live = std::max(live, LiveShots(t)); return !g.body->overrideMovement; }, duration + 1);
    EXPECT_EQ(g.body->shotsFired, shots);
    EXPECT_FALSE(g.body->warningLine.Get()->activeSelf());
    EXPECT_LT(Yaw(g.body->transform()), 0.0f) << "and ends across on the other";
    EXPECT_EQ(g.controller->state(), &g.controller->chooseTargetState) << "through idle to look again";
    EXPECT_EQ(EnemyWorld::ResolvePlayer(g.controller->target), nullptr) << "the target is forgotten";
}

// The game's camera rig (15 up, 8.5 behind, looking down at the player) on a phone held either way,
// with the field of view the aspect helper gives each.
engine::Camera PhoneView(engine::Vec3 player, engine::Vec2 pixels, float fieldOfView) {
    // 15 up and 8.5 back make a tilt of about 60.5 degrees and a distance of about 17.2 units from
    // the player.
    engine::Camera view = engine::Camera::LookingDownAt(player, glm::degrees(std::atan2(15.0f, 8.5f)),
                                                        std::sqrt(15.0f * 15.0f + 8.5f * 8.5f));
    view.fieldOfView = fieldOfView;
    view.viewportSize = pixels;
    return view;
}

TEST(HeavyDroneMinibossTest, WhileItWaitsItHoversWhereAPhoneHeldEitherWayShowsIt) {
    EnemyTestWorld t;
    t.BuildFloor(40);
    auto* player = t.MakePlayer({0, 0, 0});
    Gunship g = MakeGunship(t, {0, 0, 25});
    ASSERT_TRUE(g.body);
    g.controller->SetState(&g.controller->introState);
    engine::Transform* at = EnemyWorld::PlayerTransform(player);
    const float wanted = g.controller->KeepOff(8); // 24 at full health
    ASSERT_FLOAT_EQ(wanted, 24.0f);
    struct Phone {
        const char* name;
        engine::Vec2 pixels;
        float fieldOfView;
        float sideReach; // the least it may keep straight to the side: the picture is that wide
    };
    for (const Phone& phone : {Phone{"portrait", {1080, 2400}, 58, 0}, Phone{"landscape", {2400, 1080}, 44, 10}}) {
        const engine::Camera view = PhoneView(at->position(), phone.pixels, phone.fieldOfView);
        for (float bearing = 0; bearing < 360; bearing += 30) {
            SCOPED_TRACE(testing::Message() << phone.name << " bearing " << bearing);
            const engine::Vec3 dir = engine::Rotation::AngleAxis(bearing, {0, 1, 0}) * engine::Vec3(0, 0, 1);
            // Puts the boss one unit beyond the wanted 24 on each bearing, so the point found has
            // to come in toward the player from that side.
            g.body->transform().SetPosition(at->position() + dir * 25.0f);
            engine::Vec3 point;
            ASSERT_TRUE(g.body->GetViewedDistancePoint(at, wanted, point, &view));
            const float d = glm::distance(Flat(point), Flat(at->position()));
            EXPECT_GE(d, HeavyDroneMinibossAI::kNearestFight - 1.0f);
            EXPECT_LE(d, wanted + 1.0f);
            // The point lies on the ground, while the boss hovers above it, so the hover height is
            // added before projecting. A positive z means in front of the camera, and a margin of
            // 5 percent keeps the body off the picture's edge.
            const engine::Vec3 v = view.WorldToViewportPoint(point + engine::Vec3(0, HeavyDroneMinibossAI::kHoverHeight, 0));
            EXPECT_TRUE(v.z > 0 && v.x > 0.05f && v.x < 0.95f && v.y > 0.05f && v.y < 0.95f) << v.x << ", " << v.y;
            // Steps of 30 are exact in a float, so the equality tests do hit 90 and 270. They
            // catch a search that always pulls the boss in to its nearest distance, which the
            // bounds above would let through.
            if (phone.sideReach > 0 && (bearing == 90 || bearing == 270)) {
                EXPECT_GE(d, phone.sideReach) << "cut no more than needed";
            }
        }
    }
    // Without a picture to keep to, the distance drawn stands.
    g.body->transform().SetPosition({0, 0, 25});
    engine::Vec3 point;
    ASSERT_TRUE(g.body->GetViewedDistancePoint(at, wanted, point, nullptr));
    EXPECT_NEAR(glm::distance(Flat(point), Flat(at->position())), wanted, 1.0f);
}

TEST(HeavyDroneMinibossTest, ASweepFromWhereItWaitsHurtsAPlayerWhoStandsStill) {
    // The side on which a sweep starts follows from the way the boss faces, so both mirrored
    // positions are tried.
    for (float side : {-1.0f, 1.0f}) {
        SCOPED_TRACE(side);
        EnemyTestWorld t;
        t.BuildFloor(30);
        auto* player = t.MakePlayer({0, 0, 0});
        Gunship g = MakeGunship(t, {side * 3.0f, 0, 9.5f}); // about as far as it waits on a phone
        ASSERT_TRUE(g.body);
        g.controller->SetState(&g.controller->introState);
        // Facing the player, as it turns to while it waits.
        g.body->transform().SetRotation(engine::Rotation::LookRotation(Flat(-g.body->transform().position())));
        const int before = player->health;
        ASSERT_TRUE(g.body->SweepAttack(player));
        t.StepUntil([&] { return !g.body->overrideMovement; }, g.body->SweepAttackDuration() + 1);
        t.world.Advance(1.5); // the last bolts arrive
        EXPECT_LT(player->health, before);
    }
}

TEST(HeavyDroneMinibossTest, AStrafeRunsFasterAndDenserAtLowHealthAndEndsOnTheAgent) {
    struct Row {
        float healthFraction;
        float speedTimes, perUnit;
    };
    for (const Row r : {Row{1.0f, 4, 0.2f}, Row{0.25f, 8, 0.5f}}) {
        SCOPED_TRACE(r.healthFraction);
        EnemyTestWorld t;
        t.BuildFloor(40);
        auto* player = t.MakePlayer({0, 0, 10});
        Gunship g = MakeGunship(t, {0, 0, 0});
        ASSERT_TRUE(g.body);
        g.controller->SetState(&g.controller->introState);
        HeavyDroneMinibossAI defaults;
        g.body->minStrafeShotsPerUnit = defaults.minStrafeShotsPerUnit;
        g.body->maxStrafeShotsPerUnit = defaults.maxStrafeShotsPerUnit;
        g.body->health = static_cast<int>(static_cast<float>(g.body->startingHealth) * r.healthFraction);
        engine::Vec3 dest;
        // Filled in by a random draw, so this destination serves only for the distance limit and
        // the duration formula, not for the run that follows.
        ASSERT_TRUE(g.body->StrafeDestination(player, dest));
        const float distance = glm::distance(Flat(dest), Flat(g.body->transform().position()));
        // The player stands 10 units away, which makes the limit 20. The small allowance is for
        // float error.
        EXPECT_LE(distance, 20.0f + 1e-3f) << "at most twice the distance to the player";
        const float speed = g.body->navAgent()->speed;
        EXPECT_NEAR(g.body->StrafeDuration(distance), distance / (r.speedTimes * speed), 1e-3f);
        ASSERT_TRUE(g.body->StrafeAttack(player));
        const double took = t.StepUntil([&] { return !g.body->overrideMovement; }, 10);
        ASSERT_GT(took, 0);
        // Its own destination draw differs from the one above; the run's length is what it travelled.
        EXPECT_TRUE(g.body->navAgent()->enabled());
        // The run began at the origin, so the distance from there is its length. A run of 18 units
        // at 0.2 per unit is 3.6 and so 4 shots, at 0.5 it is 9. Taking off a thousandth keeps
        // float noise from lifting an exact product to the next whole number.
        const int expected = static_cast<int>(std::ceil(r.perUnit * glm::distance(Flat(g.body->transform().position()), engine::Vec3(0.0f)) - 1e-3f));
        EXPECT_NEAR(g.body->shotsFired, expected, 1);
    }
}

TEST(HeavyDroneMinibossTest, VolleyShellsLandWithinTheRadiusOfThePlayerOnWalkableGround) {
    EnemyTestWorld t;
    t.BuildFloor(10);
    // The player at the floor's edge: points drawn off the floor come back onto it.
    auto* player = t.MakePlayer({9, 0, 0});
    Gunship g = MakeGunship(t, {-5, 0, 0});
    ASSERT_TRUE(g.body);
    // The target is drawn at random, so many draws are needed to hit the cases that fall off the
    // floor. The 3 units on top of the radius allow for the shift back onto walkable ground.
    for (int i = 0; i < 200; ++i) {
        const engine::Vec3 p = g.body->GetTargetPos(player);
        ASSERT_LE(glm::distance(Flat(p), engine::Vec3(9, 0, 0)), g.body->volleyRadius + 3.0f) << i;
        ASSERT_LE(std::abs(p.x), 10.0f) << i;
        ASSERT_LE(std::abs(p.z), 10.0f) << i;
    }
    g.controller->SetState(&g.controller->introState);
    g.controller->target = EnemyWorld::PlayerHandle(player);
    const int shells = g.body->VolleyShots();
    ASSERT_TRUE(g.body->VolleyAttack(player));
    EXPECT_TRUE(g.body->volleyRack.Get()->activeSelf()) << "the rack glows while it lobs";
    int landingOk = 0, seen = 0;
    t.StepUntil(
        [&] {
            t.world.runtime().ForEachRoot([&](const engine::GameObject& root) {
                const auto* shell = root.GetComponent<VolleyProjectile>();
                if (!shell || !root.activeInHierarchy() || shell->windingDown || shell->t > 0.05f) return;
                ++seen;
                // Both counters are raised for the same shell on the same step, so a shell met on
                // two steps does no harm: the totals differ only if some landing point is out of
                // range.
                landingOk += glm::distance(Flat(shell->landingPos), engine::Vec3(9, 0, 0)) <= g.body->volleyRadius + 3.0f;
                EXPECT_EQ(shell->damage, g.body->volleyShotDamage);
            });
            return !g.body->overrideMovement;
        },
        6);
    EXPECT_EQ(g.body->shotsFired, shells);
    // Keeps the next comparison from passing with zero on both sides.
    EXPECT_GT(seen, 0);
    EXPECT_EQ(landingOk, seen);
    EXPECT_FALSE(g.body->volleyRack.Get()->activeSelf());
    EXPECT_EQ(EnemyWorld::ResolvePlayer(g.controller->target), nullptr);
}

TEST(HeavyDroneMinibossTest, PhasesShowAndDeathMidAttackStopsIt) {
    EnemyTestWorld t;
    t.BuildFloor(30);
    engine::GameObject* barObject = t.Instantiate("Prefabs/SinglePlayer/Enemies/BossUI");
    ASSERT_NE(barObject, nullptr);
    t.world.Step();
    auto* player = t.MakePlayer({0, 0, 12});
    Gunship g = MakeGunship(t, {0, 0, 0});
    ASSERT_TRUE(g.body);
    EXPECT_EQ(BossUI::Instance()->nameText->text, g.body->bossName);
    g.controller->SetState(&g.controller->introState);
    // Entry 0 belongs to phase 1 and entry 1 to phase 2; phase 0 has no dressing of its own.
    ASSERT_EQ(g.body->phaseDressing.size(), 2u);
    const int h = g.body->startingHealth;
    // One point more than half takes the boss just under 50 percent: of 800 health, 399 would be
    // left. A further quarter leaves 199, just under 25 percent, so each hit crosses one boundary.
    g.body->Damage(kLocal, h / 2 + 1, false);
    EXPECT_EQ(g.body->phase, 1);
    EXPECT_TRUE(g.body->phaseDressing[0].Get()->activeSelf());
    EXPECT_FALSE(g.body->phaseDressing[1].Get()->activeSelf());
    g.body->Damage(kLocal, h / 4, false);
    EXPECT_EQ(g.body->phase, 2);
    EXPECT_TRUE(g.body->phaseDressing[1].Get()->activeSelf());

    ASSERT_TRUE(g.body->SweepAttack(player));
    // Well past the silent first quarter and well before the end, so some shots are out and others
    // still to come when the boss dies.
    t.world.Advance(g.body->SweepAttackDuration() * 0.6);
    const int fired = g.body->shotsFired;
    EXPECT_GT(fired, 0);
    g.body->Damage(kLocal, h, false);
    // Long enough for a surviving sweep to fire again, but short of the three seconds after which
    // the body is removed and couldn't be read.
    t.world.Advance(1);
    EXPECT_TRUE(g.body->dead);
    EXPECT_EQ(g.body->shotsFired, fired);
    EXPECT_EQ(g.controller->state(), &g.controller->deadState);
    EXPECT_FALSE(g.body->warningLine.Get()->activeSelf());
}

// ---- All three.

TEST(BossTest, ABossThatWakesOffItsMeshIsPutOnTheNearestPointOfIt) {
    // A spawn marker 6 units beyond the walkable floor: the wake-up's own 3-unit search misses it.
    for (const char* kind : {"TankBoss", "HamberderMiniboss", "HeavyDroneMiniboss"}) {
        SCOPED_TRACE(kind);
        EnemyTestWorld t;
        t.BuildFloor(10);
        engine::GameObject* obj = t.library.Instantiate(std::string("Prefabs/SinglePlayer/Enemies/") + kind,
                                                        {16, 0, 0}, engine::Rotation::Identity());
        ASSERT_NE(obj, nullptr);
        // The body wakes during this step, and the move onto the mesh has to be done by the end of
        // it.
        t.world.Step();
        auto* body = obj->GetComponent<GeneralAI>();
        ASSERT_NE(body, nullptr);
        const engine::Vec3 at = body->transform().position();
        EXPECT_LE(at.x, 10.0f);
        // Checks against the mesh of the body's own navGroup, with a search of only half a unit,
        // so the boss must really stand on it and not merely near it.
        EXPECT_TRUE(EnemyWorld::SamplePosition(at, 0.5f, body->navGroup, false).has_value());
    }
}

// ---- The report's "bosses".

TEST(BossFightLogTest, HitsAreBookedToTheAttackBegunLastAndTheFightIsTimedFromTheIntroductionsEnd) {
    EnemyTestWorld t;
    constexpr int kView = 41;
    // The names given here fix the meaning of the indices used later: 0 is ram and 1 is basic.
    // Hits before the first attack go under "contact".
    BossFightLog::Joined(kView, E_ENEMY_TYPE::TANK_BOSS, {"ram", "basic"});
    AttackerKinds::NoteHit(kView, 5); // before any attack: its body, driving
    BossFightLog::AttackBegan(kView, 1);
    AttackerKinds::NoteHit(kView, 7);
    AttackerKinds::NoteHit(kView, 3);
    // This view id never joined, so its 50 must not turn up under any attack.
    AttackerKinds::NoteHit(kView + 1, 50); // someone else's
    t.world.Advance(2);
    BossFightLog::IntroductionEnded(kView);
    // Phases count from 0, so reaching phase 2 means three phases were seen.
    BossFightLog::PhaseReached(kView, 2);
    BossFightLog::PhaseReached(kView, 1); // phases only climb
    t.world.Advance(4);
    BossFightLog::Died(kView);
    // Of the 7 seconds in this test, the 2 before the introduction's end and this one after death
    // don't count, which leaves 4.
    t.world.Advance(1);
    RunReport::Compose();
    const nlohmann::json& bosses = RunReport::Data()["bosses"];
    ASSERT_EQ(bosses.size(), 1u) << bosses;
    const nlohmann::json& b = bosses[0];
    EXPECT_EQ(b["kind"], "TANK_BOSS");
    EXPECT_EQ(b["killed"], true);
    EXPECT_NEAR(b["seconds"].get<double>(), 4.0, 0.05);
    EXPECT_EQ(b["phasesReached"], 3);
    // The JSON library treats 10 and 10.0 as equal, so the number's type is checked separately
    // from its value.
    EXPECT_TRUE(b["damageByAttack"]["basic"].is_number_integer());
    EXPECT_EQ(b["damageByAttack"]["basic"], 10);
    // An attack that was announced but never hit is still listed, with zero.
    EXPECT_EQ(b["damageByAttack"]["ram"], 0);
    EXPECT_EQ(b["damageByAttack"]["contact"], 5);
}

TEST(BossFightLogTest, AMinionsHitsGoToTheAttackThatCalledItUntilItLeaves) {
    EnemyTestWorld t;
    constexpr int kBoss = 41, kWasp = 77, kOther = 78;
    BossFightLog::Joined(kBoss, E_ENEMY_TYPE::TANK_BOSS, {"ram", "minions"});
    BossFightLog::MinionCalled(kBoss, kWasp, 1);
    BossFightLog::MinionCalled(kBoss, kWasp, 1); // called again: still one minion
    // The minion was tied to index 1 when it was called, so its hit counts for that attack even
    // though the boss hasn't begun any.
    AttackerKinds::NoteHit(kWasp, 6);            // before the boss's first attack
    BossFightLog::AttackBegan(kBoss, 0);
    AttackerKinds::NoteHit(kWasp, 4); // during a ram: still the minions'
    AttackerKinds::NoteHit(kBoss, 9);
    AttackerKinds::NoteHit(kOther, 50); // an ordinary enemy's
    BossFightLog::MinionLeft(kWasp);
    AttackerKinds::NoteHit(kWasp, 30); // gone from the boss's side
    RunReport::Compose();
    const nlohmann::json& byAttack = RunReport::Data()["bosses"][0]["damageByAttack"];
    // 6 before the first attack and 4 during the ram make 10. The 30 after MinionLeft are not
    // booked, and calling the same wasp twice doesn't double anything.
    EXPECT_EQ(byAttack["minions"], 10) << byAttack;
    EXPECT_EQ(byAttack["ram"], 9) << byAttack;
    // The boss itself hit nothing before its first attack, and the early wasp hit isn't its
    // body's, so the entry is never made.
    EXPECT_FALSE(byAttack.contains("contact")) << byAttack;
}

} // namespace
