// The soldier, spider, eye bot and turret as the shipped templates build them, each in a small
// headless world: their states as tables of (situation -> next state), and the edge cases that
// decide a fight (cover claims, a roll that stops at the edge of the floor, the laser's line, a
// target that steps behind cover).
#include <gtest/gtest.h>

#include "EnemyTestWorld.h"
#include "enemies/EyeBotAI.h"
#include "enemies/EnemyProjectile.h"
#include "enemies/EyeBotAIController.h"
#include "enemies/HamberderAI.h"
#include "enemies/HamberderAIController.h"
#include "enemies/RocketRobotAI.h"
#include "enemies/RocketRobotAIController.h"
#include "enemies/SoldierAI.h"
#include "enemies/SoldierAIController.h"
#include "enemies/SpiderAI.h"
#include "enemies/SpiderAIController.h"
#include "enemies/TurretAI.h"
#include "enemies/TurretAIController.h"
#include "math/Rotation.h"
#include "physics/BoxCollider.h"
#include "session/CoverPiece.h"

namespace {

using enemies_test::EnemyTestWorld;
using enemies_test::Layer;

// The attacker for hits dealt straight to a body. Tests that need the controller to react to a
// particular player call the controller's Damage with that player instead.
const engine::NetPlayer kLocal{1, "local", "u1"};

// The two halves of one enemy: the body holds health, movement and attacks, the controller holds
// the states and the target. Either is null if the spawn failed or the template lacks that
// component.
template <typename Body, typename Controller> struct Spawned {
    Body* body = nullptr;
    Controller* controller = nullptr;
};

template <typename Body, typename Controller>
Spawned<Body, Controller> Spawn(EnemyTestWorld& t, const char* kind, engine::Vec3 at) {
    // Takes the template by its name under the enemy prefab folder, unrotated, so a new enemy
    // looks along +z.
    engine::GameObject* obj =
        t.library.Instantiate(std::string("Prefabs/SinglePlayer/Enemies/") + kind, at, engine::Rotation::Identity());
    // A fatal assertion can't be used in a function that returns a value, so a failed spawn is
    // recorded here and a pair of nulls returned; callers assert on the pointers before they use
    // them.
    EXPECT_NE(obj, nullptr) << kind;
    if (!obj) return {};
    // One step runs before the pair is returned, so the enemy has already had a frame in the
    // world. A player placed before the spawn may already have been noticed, and a test that needs
    // an exact pose sets it afterwards.
    t.world.Step();
    return {obj->GetComponent<Body>(), obj->GetComponent<Controller>()};
}

// Sets which layers shots and beams can meet. The eye bot tests call it before spawning, as their
// results depend on both players and walls being in the enemy mask.
void Masks(EnemyTestWorld& t) {
    t.masks->enemyAttackMask = engine::Physics::GetMask({"Player", "Obstacles", "Occluder"});
    t.masks->attackMask = engine::Physics::GetMask({"Obstacles", "Enemy", "Occluder"});
}

// A box on the "Occluder" layer; `at` is its centre and `size` its full extent. Depth 0.5 at z = 4
// therefore puts the near face at 3.75.
engine::GameObject* Wall(EnemyTestWorld& t, engine::Vec3 at, engine::Vec3 size) {
    engine::GameObject* wall = t.world.Create("Wall");
    wall->SetLayer(Layer("Occluder"));
    wall->transform().SetPosition(at);
    wall->AddComponent<engine::BoxCollider>()->size = size;
    return wall;
}

// A cover piece at `at` with one point `pointOffset` from it.
CoverPiece* Cover(EnemyTestWorld& t, engine::Vec3 at, engine::Vec3 pointOffset) {
    // The offset is local to the piece: a piece at z = 2 with offset -1 has its point at z = 1,
    // which is the sheltered side from a player at z = 8.
    engine::GameObject* piece = t.world.Create("Cover");
    piece->transform().SetPosition(at);
    engine::GameObject* point = t.world.Create("Point", piece);
    point->transform().SetLocalPosition(pointOffset);
    return piece->AddComponent<CoverPiece>();
}

// ---- Soldier.

using Soldier = Spawned<SoldierAI, SoldierAIController>;

TEST(SoldierTest, HitsSendItToCoverOrAwayAsItsHealthAndCoverSay) {
    struct Case {
        const char* name;
        const char* from;
        bool cover;   // a free cover piece between it and the player
        float health; // percentage, no shields left; 0 keeps the template's shields
        const char* expected;
    };
    // Each row gets a fresh world, so no claim, target or timer carries over. The rows with cover
    // differ only in starting state and health: at 8 % a soldier in cover flees, with its shields
    // it stays, and one that is already fleeing goes back to looking for cover.
    for (const Case c : {Case{"wandering, cover near", "wander", true, 0, "getCover"},
                         Case{"wandering, no cover", "wander", false, 0, "distance"},
                         Case{"in cover at 8 %", "inCover", true, 8, "flee"},
                         Case{"in cover with shields", "inCover", true, 0, "inCover"},
                         Case{"fleeing, hit again", "flee", true, 8, "getCover"}}) {
        SCOPED_TRACE(c.name);
        EnemyTestWorld t;
        t.BuildFloor(15);
        auto* player = t.MakePlayer({0, 0, 8});
        if (c.cover) Cover(t, {0, 0, 2}, {0, 0, -1});
        Soldier s = Spawn<SoldierAI, SoldierAIController>(t, "Soldier", {0, 0, 0});
        ASSERT_TRUE(s.body && s.controller);
        s.controller->SetTarget(player, true);
        // Puts the soldier into the row's starting state by matching the name. A new row that
        // starts elsewhere needs its state added to this list, or the soldier silently keeps the
        // state it had.
        for (SimpleFSM::State* state : {&s.controller->wanderState, &s.controller->inCoverState, &s.controller->fleeState})
            if (state->name == c.from) s.controller->SetState(state);
        // Shields are removed along with the health, so that the percentage alone describes what
        // is left. The cast rounds down, so the soldier never has more than the row says.
        if (c.health > 0) {
            s.body->shields = 0;
            s.body->health = static_cast<int>(c.health / 100 * static_cast<float>(s.body->startingHealth));
        }
        // The hit goes to the controller, and the next state is read without a step: the decision
        // has to be made inside this call.
        s.controller->Damage(player, 2);
        EXPECT_EQ(s.controller->stateName, c.expected);
    }
}

TEST(SoldierTest, TwoSoldiersNeverHoldOnePieceAndDeathReleasesIt) {
    EnemyTestWorld t;
    t.BuildFloor(15);
    auto* player = t.MakePlayer({0, 0, 8});
    CoverPiece* piece = Cover(t, {0, 0, 2}, {0, 0, -1});
    Soldier a = Spawn<SoldierAI, SoldierAIController>(t, "Soldier", {-0.5f, 0, 0});
    Soldier b = Spawn<SoldierAI, SoldierAIController>(t, "Soldier", {0.5f, 0, 0});
    for (Soldier* s : {&a, &b})
        s->controller->SetTarget(player, true);

    // Entering getCover claims a piece immediately, which is why the claim can be checked without
    // stepping the world. The order matters: a must hold the only piece before b looks for one.
    a.controller->SetState(&a.controller->getCoverState);
    EXPECT_EQ(a.controller->curCoverPiece(), piece);
    EXPECT_TRUE(piece->isClaimed);
    // With nothing free, the same entry leaves b without a piece and has already moved it on to
    // "distance" by the time SetState returns.
    b.controller->SetState(&b.controller->getCoverState);
    EXPECT_EQ(b.controller->curCoverPiece(), nullptr);
    EXPECT_EQ(b.controller->stateName, "distance") << "the only piece is taken";

    // Far more than a soldier can take, so it dies in this call and the piece must be free at
    // once; otherwise b could never take it below.
    a.body->Damage(kLocal, 1000, false);
    EXPECT_TRUE(a.body->dead);
    EXPECT_FALSE(piece->isClaimed);
    b.controller->SetState(&b.controller->getCoverState);
    EXPECT_EQ(b.controller->curCoverPiece(), piece);
    // Stepping out is any state but "inCover": the claim goes with it.
    b.controller->SetState(&b.controller->popOutState);
    EXPECT_FALSE(piece->isClaimed);
}

// ---- Spider.

using Spider = Spawned<SpiderAI, SpiderAIController>;

TEST(SpiderTest, ACurledSpiderShrugsOffHits) {
    for (const bool curled : {true, false}) {
        EnemyTestWorld t;
        Spider s = Spawn<SpiderAI, SpiderAIController>(t, "Spider", {0, 0, 0});
        ASSERT_TRUE(s.body);
        // Set by hand, without going through a roll, so that the flag alone decides whether the 30
        // damage counts.
        s.body->inBall = curled;
        const int before = s.body->health;
        s.body->Damage(kLocal, 30, false);
        EXPECT_EQ(s.body->health, curled ? before : before - 30) << curled;
    }
}

TEST(SpiderTest, ARollRunsStraightToTheEdgeOfTheFloorHurtingThePlayerOnItsWay) {
    EnemyTestWorld t;
    t.BuildFloor(6);
    auto* player = t.MakePlayer({0, 0, 3});
    Spider s = Spawn<SpiderAI, SpiderAIController>(t, "Spider", {0, 0, -4});
    ASSERT_TRUE(s.body);
    s.controller->SetTarget(player, true);
    // SetUpRoll fixes rollEnd, so it has to come before the ball state is entered. From z = -4 a
    // full 30 units would reach z = 26, but this floor ends at 6.
    s.body->SetUpRoll(&player->transform());
    EXPECT_LT(s.body->rollEnd.z, 6.0f) << "a roll of 30 units stops where the floor ends";
    EXPECT_GT(s.body->rollEnd.z, 4.0f);
    const int health = player->health;
    // The controller passes from the ball state to "roll" within this call, with the spider
    // already curled.
    s.controller->SetState(&s.controller->ballState);
    EXPECT_EQ(s.controller->stateName, "roll");
    EXPECT_TRUE(s.body->inBall);
    const double took = t.StepUntil([&] { return s.controller->state() == &s.controller->unballState; }, 6);
    ASSERT_GT(took, 0);
    EXPECT_NEAR(s.body->transform().position().z, s.body->rollEnd.z, 0.05f);
    EXPECT_LT(player->health, health) << "the roll ran into the player";
    // Uncurling belongs to entering the unball state: the spider can be hurt again from the moment
    // the roll is over.
    EXPECT_FALSE(s.body->inBall);
    // Back to wandering after the pause, the target forgotten.
    EXPECT_GT(t.StepUntil([&] { return s.controller->state() == &s.controller->wanderState; }, 4), 0);
    EXPECT_EQ(s.controller->target.Get(), nullptr);
}

TEST(SpiderTest, AFullRollTakesItsWarningAndAboutThreeAndAQuarterSeconds) {
    EnemyTestWorld t;
    t.BuildFloor(40);
    auto* player = t.MakePlayer({20, 0, 20});
    Spider s = Spawn<SpiderAI, SpiderAIController>(t, "Spider", {0, 0, -15});
    ASSERT_TRUE(s.body);
    // Speed and acceleration are set here rather than taken from the template, so that the
    // expected time can be worked out by hand.
    s.body->rollSpeed = 10;
    s.body->rollAccel = 20;
    // The roll is aimed at a bare object, which keeps its path clear of the player at (20, 0, 20).
    // The aim is 25 units away and the roll still runs 30: it gives the direction, not the end.
    engine::GameObject* aim = t.world.Create("Aim");
    aim->transform().SetPosition({0, 0, 10});
    s.body->SetUpRoll(&aim->transform());
    ASSERT_NEAR(glm::distance(s.body->rollEnd, s.body->transform().position()), 30.0f, 0.1f);
    (void)player;
    s.controller->SetState(&s.controller->ballState);
    const double took = t.StepUntil([&] { return s.controller->state() == &s.controller->unballState; }, 6);
    // Reaching 10 units/s at 20 units/s² takes 0.5 s and covers 2.5 units; the other 27.5 take
    // 2.75 s. Together that is 3.25 s with no slowing down at the end, on top of the warning
    // delay.
    EXPECT_NEAR(took, s.body->rollWarnDelay + 3.25, 0.1);
}

TEST(SpiderTest, AHitRollsOnlyFromWandering) {
    for (const bool wandering : {true, false}) {
        EnemyTestWorld t;
        t.BuildFloor(10);
        auto* player = t.MakePlayer({0, 0, 5});
        Spider s = Spawn<SpiderAI, SpiderAIController>(t, "Spider", {0, 0, 0});
        s.controller->acquireTargetRange = 1; // only the hit makes the player its target
        t.world.Advance(3.1);                 // past the first target-change limit
        // Entered only after the long wait above, since unball returns to wandering by itself
        // after a pause and the hit would then find the wrong state.
        if (!wandering) s.controller->SetState(&s.controller->unballState);
        s.controller->Damage(player, 1);
        EXPECT_EQ(s.controller->stateName, wandering ? "roll" : "unball") << wandering;
    }
}

// ---- Eye bot.

using EyeBot = Spawned<EyeBotAI, EyeBotAIController>;

TEST(EyeBotTest, TheLaserHurtsEveryPlayerOnTheLineOnceAndNoneBesideIt) {
    EnemyTestWorld t;
    Masks(t);
    auto* near = t.MakePlayer({0, 0, 5});
    auto* beside = t.MakePlayer({2, 0, 5});
    auto* far = t.MakePlayer({0, 0, 10});
    EyeBot e = Spawn<EyeBotAI, EyeBotAIController>(t, "EyeBot", {0, 0, 0});
    ASSERT_TRUE(e.body);
    // The spawn has already run a frame in which the bot could start turning to a player, so it is
    // pointed back along +z. The line then passes through x = 0 and misses the player at x = 2.
    e.body->transform().SetRotation(engine::Rotation::Identity());
    const int full = near->health;
    // Called directly, without a warning. The damage is dealt inside the call, so health can be
    // compared with no step in between.
    e.body->DoAttack();
    EXPECT_EQ(near->health, full - e.body->attackDamage);
    EXPECT_EQ(far->health, full - e.body->attackDamage) << "the shot goes on past the first player";
    EXPECT_EQ(beside->health, full);
}

TEST(EyeBotTest, TheWarningBeamStopsAtTheFirstWallAndIsFullLengthOtherwise) {
    EnemyTestWorld t;
    Masks(t);
    Wall(t, {0, 1.5f, 4}, {4, 3, 0.5f});
    EyeBot e = Spawn<EyeBotAI, EyeBotAIController>(t, "EyeBot", {0, 0, 0});
    ASSERT_TRUE(e.body);
    e.body->transform().SetRotation(engine::Rotation::Identity());
    // Stands in for a warning: entering warnState sets this flag too. The beam length is worked
    // out during the step, so one is needed after each change of the flag.
    e.body->overrideMovement = true;
    t.world.Step();
    // The wall's near face is at 4 - 0.25 = 3.75, and the beam is expected to be 0.58 shorter than
    // that.
    EXPECT_NEAR(e.body->beamLength, 3.75f - 0.58f, 0.15f);
    e.body->overrideMovement = false;
    t.world.Step();
    // The wall is still standing. With the flag off the beam is not cut at all but goes back to
    // its full constant length.
    EXPECT_EQ(e.body->beamLength, EyeBotAI::kBeamLength);
}

TEST(EyeBotTest, AWarningEndsInOneShotAndTheBotForgetsItsTarget) {
    EnemyTestWorld t;
    Masks(t);
    t.BuildFloor(15);
    // Off to one side: the bot turns to it while it warns, its walking agent notwithstanding.
    auto* player = t.MakePlayer({5, 0, 4});
    EyeBot e = Spawn<EyeBotAI, EyeBotAIController>(t, "EyeBot", {0, 0, 0});
    ASSERT_TRUE(e.body);
    const int full = player->health;
    e.controller->SetTarget(player, true);
    e.controller->SetState(&e.controller->warnState);
    EXPECT_TRUE(e.body->overrideMovement);
    // The switch to attackState marks the end of the warning, and the shot has already landed when
    // it is seen: the health check follows with no further step.
    const double fired = t.StepUntil([&] { return e.controller->state() == &e.controller->attackState; }, 4);
    EXPECT_NEAR(fired, e.body->warnDuration, 0.05);
    EXPECT_EQ(player->health, full - e.body->attackDamage);
    // Running on until the bot wanders gives a second shot time to show itself; the last check
    // finds the same health as after the first.
    EXPECT_GT(t.StepUntil([&] { return e.controller->state() == &e.controller->wanderState; }, 3), 0);
    EXPECT_EQ(e.controller->target.Get(), nullptr);
    EXPECT_EQ(player->health, full - e.body->attackDamage) << "one shot per warning";
}

// ---- Turret.

using Turret = Spawned<TurretAI, TurretAIController>;

TEST(TurretTest, ATargetBehindCoverIsDroppedWithinASecondAndNotFiredAt) {
    EnemyTestWorld t;
    auto* player = t.MakePlayer({0, 0, 5});
    Turret u = Spawn<TurretAI, TurretAIController>(t, "Turret", {0, 0, 0});
    ASSERT_TRUE(u.body);
    // Nothing is set by hand here: the turret has to find the player itself and then begin a
    // charge. This proves it would fire, so the later absence of a charge can be put down to the
    // wall.
    ASSERT_GT(t.StepUntil([&] { return u.controller->state() == &u.controller->attackState; }, 2), 0);
    ASSERT_GT(t.StepUntil([&] { return u.body->charging; }, 3), 0) << "it fires while it sees the player";
    t.world.Advance(1);
    // Put between the two, covering z = 2.25 to 2.75 and 2 units to either side, so it cuts the
    // line from the turret to the player at z = 5.
    Wall(t, {0, 1, 2.5f}, {4, 3, 0.5f});
    EXPECT_LT(t.StepUntil([&] { return u.controller->target.Get() == nullptr; }, 2), 1.1);
    // The watch notices the loss at its next pass and searches again.
    EXPECT_GT(t.StepUntil([&] { return u.controller->state() == &u.controller->searchState; }, 1.2), 0);
    t.world.Advance(0.6); // a charge already begun may still fire into the wall
    // StepUntil gives a negative time when its condition never held within the limit, so less than
    // zero is the success here: four seconds without a charge.
    EXPECT_LT(t.StepUntil([&] { return u.body->charging; }, 4), 0) << "no charge at a hidden target";
    (void)player;
}

TEST(TurretTest, ATargetInSightButOutOfRangeIsTrackedNotFiredAt) {
    EnemyTestWorld t;
    Turret u = Spawn<TurretAI, TurretAIController>(t, "Turret", {0, 0, 0});
    ASSERT_TRUE(u.body);
    // Halfway between the two ranges: near enough to be acquired, too far to be fired at. The
    // assertion below guards this, since with the ranges equal or reversed the midpoint would
    // prove nothing.
    const float beyond = (u.controller->attackRange + u.controller->acquireTargetRange) / 2;
    ASSERT_LT(u.controller->attackRange, u.controller->acquireTargetRange);
    t.MakePlayer({beyond, 0, 0});
    EXPECT_LT(t.StepUntil([&] { return u.body->charging; }, 5), 0);
    // The "attack" state covers tracking as well as firing: the turret stays in it and follows the
    // target, while range alone holds back the charge.
    EXPECT_EQ(u.controller->stateName, "attack");
    // The player is on +x and the turret was spawned looking along +z, so a forward x near 1 means
    // the top has swung a quarter turn.
    EXPECT_NEAR(u.body->top->transform().forward().x, 1.0f, 0.02f) << "the top faces the player";
}

TEST(TurretTest, AChargeFiresEvenWhenTheTargetIsDroppedMeanwhile) {
    EnemyTestWorld t;
    auto* player = t.MakePlayer({0, 0, 4});
    Turret u = Spawn<TurretAI, TurretAIController>(t, "Turret", {0, 0, -20}); // too far to see anyone
    ASSERT_TRUE(u.body);
    // Moved into reach only now, with no step before the attack, so the turret has had no chance
    // to find the player and start a charge of its own.
    u.body->transform().SetPosition({0, 0, 0});
    // Both the rotation the top is heading for and the one it has are set, so that it doesn't
    // swing away from the player while the charge runs.
    u.body->targetTopRotation = engine::Rotation::Identity();
    u.body->top->transform().SetRotation(engine::Rotation::Identity());
    const int full = player->health;
    u.body->DoAttack();
    // The target is dropped right after the charge begins. The charge must run its full time and
    // fire along the way the top faces, with no target needed.
    u.controller->SetTarget(nullptr, true);
    // Looks just short of the charge time, when it must still be charging, then well after it,
    // when exactly one shot's damage must have been dealt.
    t.world.Advance(TurretAI::kChargeTime - 0.05);
    EXPECT_TRUE(u.body->charging);
    t.world.Advance(1);
    EXPECT_FALSE(u.body->charging);
    EXPECT_EQ(player->health, full - u.body->attackDamage);
}

// ---- Rocket robot.

using Robot = Spawned<RocketRobotAI, RocketRobotAIController>;

TEST(RocketRobotTest, AHitStartsAnAttackAtOnceThatFiresEveryRocketAndWalksOn) {
    EnemyTestWorld t;
    t.BuildFloor(15);
    auto* player = t.MakePlayer({0, 0, 12}); // beyond the search: only the hit makes it a target
    Robot r = Spawn<RocketRobotAI, RocketRobotAIController>(t, "RocketRobot", {0, 0, 0});
    ASSERT_TRUE(r.body);
    r.body->perRocketPeriod = 0.25f;
    // With the player at 12 and a range of 1, the robot has no reason of its own to attack, so the
    // attack below can only come from the hit.
    r.body->attackRange = 1;
    ASSERT_EQ(r.body->rockets.size(), 4u);
    t.world.Advance(3.1);
    EXPECT_EQ(r.controller->stateName, "wander");
    r.controller->Damage(player, 1);
    EXPECT_EQ(r.controller->stateName, "attack") << "before its minimum wander time";
    EXPECT_TRUE(r.body->overrideMovement);
    const double took = t.StepUntil([&] { return !r.body->attacking; }, 5);
    // The turn, the opening of the rack, then one period for each of the four rockets: 4 * 0.25 =
    // 1 s on top of the two constants.
    EXPECT_NEAR(took, RocketRobotAI::kTurnTime + RocketRobotAI::kOpenTime + 4 * 0.25, 0.1);
    // When the attack flag clears, the rest must already be undone in the same frame: rack closed,
    // movement handed back and the state at "wander".
    EXPECT_EQ(r.controller->stateName, "wander");
    EXPECT_FALSE(r.body->rackOpen);
    EXPECT_FALSE(r.body->overrideMovement);
}

TEST(RocketRobotTest, DeathOrALostTargetStopsTheVolley) {
    for (const bool dies : {true, false}) {
        SCOPED_TRACE(dies ? "killed" : "the player gone");
        EnemyTestWorld t;
        t.BuildFloor(15);
        auto* player = t.MakePlayer({0, 0, 12});
        Robot r = Spawn<RocketRobotAI, RocketRobotAIController>(t, "RocketRobot", {0, 0, 0});
        ASSERT_TRUE(r.body);
        // Long enough that 0.1 s after the rack opens just one rocket has gone and the next is
        // still 0.4 s away, which leaves a clear moment to interrupt the volley.
        r.body->perRocketPeriod = 0.5f;
        r.controller->SetTarget(player, true);
        r.controller->SetState(&r.controller->attackState);
        // Past the turn and the opening: the first rocket has left.
        t.world.Advance(RocketRobotAI::kTurnTime + RocketRobotAI::kOpenTime + 0.1);
        // Counts the rockets still on the rack. Firing hides one, so this falls from 4 to 3 with
        // the first launch. The handle is tested first, as a rocket may be gone altogether.
        auto shown = [&] {
            int n = 0;
            for (const auto& h : r.body->rockets)
                n += h && h->activeSelf();
            return n;
        };
        ASSERT_EQ(shown(), 3);
        if (dies)
            r.body->Damage(kLocal, 1000, false);
        else
            engine::Runtime::Destroy(&player->gameObject());
        // The three rockets left would need 3 * 0.5 = 1.5 s, so after 2 s an uninterrupted volley
        // would have emptied the rack.
        t.world.Advance(2);
        EXPECT_EQ(shown(), 3) << "no further rocket";
        if (!dies) {
            // It closes up and walks again rather than standing open for the rest of the room.
            EXPECT_FALSE(r.body->rackOpen);
            EXPECT_FALSE(r.body->overrideMovement);
            EXPECT_EQ(r.controller->stateName, "wander");
        }
    }
}

// ---- Hamberder.

using Hopper = Spawned<HamberderAI, HamberderAIController>;

// The headings (degrees about the vertical, from +z) of the enemy shots in flight.
std::vector<int> ShotHeadings(EnemyTestWorld& t) {
    // Looks only at root objects and skips shots that are inactive or winding down, so a ring that
    // has flown out no longer counts.
    std::vector<int> headings;
    t.world.runtime().ForEachRoot([&](const engine::GameObject& root) {
        const auto* shot = root.GetComponent<EnemyProjectile>();
        if (!shot || !root.activeInHierarchy() || shot->windingDown) return;
        const engine::Vec3 f = root.transform().forward();
        // With x as the first argument, +z is 0 and +x is 90. Rounding comes before the wrap: -90
        // becomes 270, and a heading a hair below zero becomes 0 rather than 360.
        headings.push_back((static_cast<int>(std::lround(glm::degrees(std::atan2(f.x, f.z)))) + 360) % 360);
    });
    // Sorted, so a ring can be compared with a plain list whatever order the shots were created
    // in.
    std::sort(headings.begin(), headings.end());
    return headings;
}

TEST(HamberderTest, LandingRingsFollowTheAxesAndEverySecondLeapTurnsWhenAsked) {
    EnemyTestWorld t;
    Hopper h = Spawn<HamberderAI, HamberderAIController>(t, "Hamberder", {0, 0, 0});
    ASSERT_TRUE(h.body);
    // Four shots stand 360 / 4 = 90 degrees apart. There is no player in this world, so the rings
    // come from the calls below and not from leaps of its own.
    h.body->numShots = 4;
    h.body->shootsOnJump = false;
    h.body->switchShotDirections = false;
    h.body->DoShots(4, false); // take-off: counted, no ring
    EXPECT_TRUE(ShotHeadings(t).empty());
    h.body->DoShots(4, true);
    EXPECT_EQ(ShotHeadings(t), (std::vector<int>{0, 90, 180, 270}));
    t.world.Advance(3); // the ring flies out and is gone
    h.body->switchShotDirections = true;
    // The take-off call is needed even though it fires nothing: it counts the leap, and that count
    // makes the next landing the second one, turned by half of 90 degrees.
    h.body->DoShots(4, false);
    h.body->DoShots(4, true); // the second leap: half a step round
    EXPECT_EQ(ShotHeadings(t), (std::vector<int>{45, 135, 225, 315}));
}

TEST(HamberderTest, TheRingALeapLandsWithIsKnownFromItsWindUp) {
    EnemyTestWorld t;
    t.BuildFloor(15);
    auto* player = t.MakePlayer({0, 0, 12});
    Hopper h = Spawn<HamberderAI, HamberderAIController>(t, "Hamberder", {0, 0, 0});
    ASSERT_TRUE(h.body);
    h.body->numShots = 4;
    h.body->shootsOnJump = false;
    h.body->switchShotDirections = true;
    h.body->attackRange = 0; // the leaps are this test's, none of its own
    // LandingRing fills this with headings in radians and returns how many are valid, 0 when no
    // leap is under way. Only that many entries may be read; the rest are left from earlier calls.
    std::array<float, 8> ring{};
    // Rounds, wraps and sorts just as ShotHeadings does, so that a forecast and the shots really
    // in flight compare equal.
    const auto degrees = [&](int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i)
            out.push_back((static_cast<int>(std::lround(glm::degrees(ring[static_cast<size_t>(i)]))) + 360) % 360);
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(h.body->LandingRing(ring), 0) << "no leap under way";
    // Two leaps, because every second one turns its ring: the forecast has to hold for the
    // straight ring and for the turned one.
    for (int leap = 0; leap < 2; ++leap) {
        h.body->SetUpJump(&player->transform());
        h.body->DoJump();
        // The ring is read halfway through the wind-up, again at mid-jump, and compared with the
        // real shots 0.05 s after landing. The waits add up to the wind-up plus the jump, so
        // changing one shifts the later readings.
        t.world.Advance(HamberderAI::kWindUp / 2);
        const std::vector<int> windingUp = degrees(h.body->LandingRing(ring));
        t.world.Advance(HamberderAI::kWindUp / 2 + h.body->jumpDuration / 2);
        EXPECT_EQ(degrees(h.body->LandingRing(ring)), windingUp) << "leap " << leap << ", in the air";
        t.world.Advance(h.body->jumpDuration / 2 + 0.05);
        EXPECT_EQ(ShotHeadings(t), windingUp) << "leap " << leap << ": the ring it landed with";
        EXPECT_EQ(h.body->LandingRing(ring), 0) << "landed";
        t.world.Advance(3); // the ring flies out and is gone
    }
}

TEST(HamberderTest, ItLandsBesideNotOnThePlayerAndCannotBeHitInTheAir) {
    EnemyTestWorld t;
    t.BuildFloor(15);
    auto* player = t.MakePlayer({0, 0, 4});
    Hopper h = Spawn<HamberderAI, HamberderAIController>(t, "Hamberder", {0, 0, 0});
    ASSERT_TRUE(h.body);
    h.body->jumpDistance = 4; // would land on the player
    h.body->SetUpJump(&player->transform());
    // The player is exactly one jump of 4 away, yet the chosen end stays about 2 units from it;
    // this is settled in SetUpJump, before the leap starts.
    EXPECT_NEAR(glm::distance(h.body->jumpEndPosition, player->transform().position()), 2.0f, 0.3f);
    h.controller->SetState(&h.controller->jumpState);
    // The middle of the jump, when each of its colliders has to be off.
    t.world.Advance(HamberderAI::kWindUp + h.body->jumpDuration / 2);
    EXPECT_TRUE(h.body->jumping);
    for (const auto& c : h.body->colliders())
        EXPECT_FALSE(c->enabled());
    const int health = h.body->health;
    // Half the jump was left, so this runs half a jump length past the landing, by when the
    // colliders must be on again.
    t.world.Advance(h.body->jumpDuration);
    EXPECT_FALSE(h.body->jumping);
    for (const auto& c : h.body->colliders())
        EXPECT_TRUE(c->enabled());
    EXPECT_EQ(h.body->health, health);
    EXPECT_GT(t.StepUntil([&] { return h.controller->state() == &h.controller->wanderState; }, 2), 0);
}

} // namespace
