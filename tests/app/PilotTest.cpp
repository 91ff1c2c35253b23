// The pilot's decisions from a given view of the game (no navigation mesh: it walks straight), and
// its fingers: what the controls read back from the drags it makes.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "input/InputState.h"
#include "input/ScriptedInputSource.h"
#include "pilot/OneThumbRhythm.h"
#include "pilot/PilotBrain.h"
#include "pilot/PilotHands.h"

namespace {

using engine::Vec3;

PilotView Fighting() {
    PilotView v;
    v.time = 10;
    v.alive = v.inRoom = true;
    v.position = Vec3(0, 0, 0);
    v.health = 1;
    v.ammo = v.capacity = 12;
    v.range = 10;
    return v;
}

void AddEnemy(PilotView& v, Vec3 at, bool visible) {
    PilotView::Enemy& e = v.enemies[static_cast<size_t>(v.enemyCount++)];
    e.position = at;
    e.visible = visible;
    e.distance = std::sqrt(at.x * at.x + at.z * at.z);
}

float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.z * b.z;
}

TEST(PilotBrain, PerkPreferenceAmongTheOfferedSlots) {
    struct Case {
        std::array<E_PERK, 3> slots;
        int expected;
    };
    const std::vector<Case> cases = {
        {{E_PERK::WEAPON_SPREAD, E_PERK::DAMAGE, E_PERK::FIRE_RATE}, 1},
        {{E_PERK::COUNT, E_PERK::COUNT, E_PERK::RELOAD_SPEED}, 2},
        {{E_PERK::COUNT, E_PERK::COUNT, E_PERK::COUNT}, -1},
        {{E_PERK::WEAPON_BURN, E_PERK::COUNT, E_PERK::COUNT}, 0}, // unranked still beats empty
        {{E_PERK::MOVEMENT_SPEED, E_PERK::WEAPON_BURN, E_PERK::HEALTH_CAPACITY}, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PilotBrain::PreferredSlot(c.slots), c.expected);
}

TEST(PilotBrain, TapsThePreferredPerkOnceThePanelHasSettled) {
    PilotBrain brain;
    PilotView v = Fighting();
    v.perkPanel = true;
    v.perkSlots = {E_PERK::SHIELD_REGEN, E_PERK::DAMAGE, E_PERK::COUNT};
    v.perkButtons = {engine::Vec2(100, 100), engine::Vec2(640, 360), engine::Vec2(900, 100)};
    v.perkButtonKnown = {true, true, false};
    EXPECT_FALSE(brain.Decide(v).tap) << "the panel has only just appeared";
    v.time += PilotBrain::kPanelSettle;
    const PilotIntent tap = brain.Decide(v);
    ASSERT_TRUE(tap.tap);
    EXPECT_EQ(tap.tapPoint, engine::Vec2(640, 360));
    EXPECT_EQ(tap.move, Vec3(0.0f));
    v.time += 0.1;
    EXPECT_FALSE(brain.Decide(v).tap) << "one tap per interval";
    v.time += PilotBrain::kTapInterval;
    EXPECT_TRUE(brain.Decide(v).tap) << "tapped again while the panel stays up";
}

TEST(PilotBrain, FightsFromADistanceAndBacksOffWhenEmpty) {
    struct Case {
        const char* name;
        Vec3 enemy;
        bool visible;
        int ammo;
        bool aims;
        float radial; // sign of the move along the line to the enemy: +1 closer, -1 away, 0 across
    };
    const std::vector<Case> cases = {
        {"in range and sight", Vec3(6, 0, 0), true, 12, true, 0},
        {"too far", Vec3(30, 0, 0), true, 12, false, 1},
        {"out of sight", Vec3(6, 0, 0), false, 12, false, 1},
        {"too close", Vec3(2, 0, 0), true, 12, true, -1},
        {"too close behind cover", Vec3(3, 0, 0), false, 12, false, 1},
        {"underfoot", Vec3(1, 0, 0), false, 12, false, -1},
        {"empty magazine", Vec3(6, 0, 0), true, 0, false, -1},
    };
    for (const Case& c : cases) {
        PilotBrain brain;
        PilotView v = Fighting();
        v.ammo = c.ammo;
        AddEnemy(v, c.enemy, c.visible);
        const Vec3 toEnemy = c.enemy / std::sqrt(Dot(c.enemy, c.enemy));
        v.muzzleForward = toEnemy; // the gun already on the target: no trim
        const PilotIntent intent = brain.Decide(v);
        EXPECT_EQ(intent.aim != Vec3(0.0f), c.aims) << c.name;
        if (c.aims) {
            EXPECT_NEAR(Dot(intent.aim, toEnemy), 1.0f, 1e-4f) << c.name;
        }
        ASSERT_NE(intent.move, Vec3(0.0f)) << c.name;
        const float along = Dot(intent.move, toEnemy);
        if (c.radial > 0) {
            EXPECT_GT(along, 0.9f) << c.name;
        } else if (c.radial < 0) {
            EXPECT_LT(along, -0.9f) << c.name;
        } else {
            EXPECT_LT(std::abs(along), 0.5f) << c.name;
        }
    }
}

TEST(PilotBrain, StepsOutOfAnIncomingProjectilesPathOnly) {
    PilotView v = Fighting();
    AddEnemy(v, Vec3(8, 0, 0), true);
    const Vec3 calm = PilotBrain().Decide(v).move;
    struct Case {
        const char* name;
        PilotView::Projectile shot;
        bool dodges;
    };
    const std::vector<Case> cases = {
        // From the enemy's side, passing half a unit on the character's -z side: step to +z.
        {"incoming", {Vec3(5, 0, -0.5f), Vec3(-1, 0, 0)}, true},
        {"flying away", {Vec3(-3, 0, 0), Vec3(-1, 0, 0)}, false},
        {"passing wide", {Vec3(5, 0, 3), Vec3(-1, 0, 0)}, false},
        {"beyond the horizon", {Vec3(PilotBrain::kDodgeHorizon + 1, 0, 0), Vec3(-1, 0, 0)}, false},
        // Attack lines carry their own reach and width: a roll or a beam from far away.
        {"a roll line from far", {Vec3(20, 0, -0.5f), Vec3(-1, 0, 0), 25, 1.7f}, true},
        {"a roll that stops short", {Vec3(20, 0, -0.5f), Vec3(-1, 0, 0), 15, 1.7f}, false},
        {"a wide beam", {Vec3(12, 0, -1.8f), Vec3(-1, 0, 0), 30, 2.0f}, true},
    };
    for (const Case& c : cases) {
        PilotView with = v;
        with.projectiles[0] = c.shot;
        with.projectileCount = 1;
        const PilotIntent intent = PilotBrain().Decide(with);
        if (c.dodges) {
            EXPECT_GT(intent.move.z, 0.99f) << c.name;
        } else {
            EXPECT_EQ(intent.move, calm) << c.name;
        }
        EXPECT_NE(intent.aim, Vec3(0.0f)) << c.name << ": keeps firing";
    }
}

TEST(PilotBrain, HoldsFireAtAnImmuneTargetAndShootsAnotherFirst) {
    PilotView v = Fighting();
    AddEnemy(v, Vec3(5, 0, 0), true);
    v.enemies[0].immune = true;
    EXPECT_EQ(PilotBrain().Decide(v).aim, Vec3(0.0f)) << "alone and curled: no shots wasted";
    AddEnemy(v, Vec3(0, 0, 7), true);
    const PilotIntent intent = PilotBrain().Decide(v);
    EXPECT_GT(intent.aim.z, 0.9f) << "the farther one that can be hurt";
}

TEST(PilotBrain, ReloadsInALullNotInTheMiddleOfAnExchange) {
    struct Case {
        const char* name;
        bool enemy;      // one enemy 6 units away, in sight
        bool immune;     // ... curled
        E_ENEMY_TYPE kind;
        int ammo;
        bool reloading;
        bool known;      // the reload button is on screen
        bool taps;
    };
    const std::vector<Case> cases = {
        {"room clear, short magazine", false, false, E_ENEMY_TYPE::COUNT, 5, false, true, true},
        {"room clear, magazine full", false, false, E_ENEMY_TYPE::COUNT, 12, false, true, false},
        {"room clear, already reloading", false, false, E_ENEMY_TYPE::COUNT, 0, true, true, false},
        {"room clear, no button", false, false, E_ENEMY_TYPE::COUNT, 5, false, false, false},
        {"shooting", true, false, E_ENEMY_TYPE::GRUNT, 3, false, true, false},
        {"only a curled spider", true, true, E_ENEMY_TYPE::ROLLER, 10, false, true, true},
        {"a boss immune for a moment", true, true, E_ENEMY_TYPE::HAMBERDER_MINIBOSS, 10, false, true, false},
    };
    for (const Case& c : cases) {
        PilotView v = Fighting();
        if (c.enemy) {
            AddEnemy(v, Vec3(6, 0, 0), true);
            v.enemies[0].immune = c.immune;
            v.enemies[0].kind = c.kind;
        }
        v.ammo = c.ammo;
        v.reloading = c.reloading;
        v.reloadButtonKnown = c.known;
        v.reloadButton = engine::Vec2(1200, 400);
        PilotBrain brain;
        const PilotIntent intent = brain.Decide(v);
        EXPECT_EQ(intent.tap, c.taps) << c.name;
        if (!c.taps) continue;
        EXPECT_EQ(intent.tapPoint, v.reloadButton) << c.name;
        v.time += 0.1;
        EXPECT_FALSE(brain.Decide(v).tap) << c.name << ": one tap, not one a frame";
    }
}

TEST(PilotBrain, StandsBetweenARingsShotsAndBacksAwayWhenTooNear) {
    constexpr float kDeg = 3.14159265f / 180.0f;
    // A ring of eight along the axes and diagonals; the character at the origin, `distance` from its
    // centre at `bearing` (degrees) as seen from the centre.
    const auto withRing = [&](float bearing, float distance, float passed) {
        PilotView v = Fighting();
        AddEnemy(v, Vec3(-9, 0, 0), true);
        PilotView::Volley& ring = v.volleys[0];
        ring.centre = -Vec3(std::sin(bearing * kDeg), 0, std::cos(bearing * kDeg)) * distance;
        ring.count = 8;
        for (int i = 0; i < 8; ++i) ring.headings[static_cast<size_t>(i)] = static_cast<float>(i) * 45.0f * kDeg;
        ring.reach = 13;
        ring.width = 0.9f;
        ring.passed = passed;
        v.volleyCount = 1;
        return v;
    };
    const auto radialOf = [&](float bearing) { return Vec3(std::sin(bearing * kDeg), 0, std::cos(bearing * kDeg)); };
    const Vec3 calm = PilotBrain().Decide(withRing(0, 20, 0)).move; // out of reach
    {
        // On a shot's line, a little to the growing side: across to that side, out of the line.
        const Vec3 m = PilotBrain().Decide(withRing(4, 5, 0)).move;
        EXPECT_NEAR(Dot(m, radialOf(4)), 0.0f, 0.01f);
        EXPECT_GT(m.x, 0.9f);
        const Vec3 back = PilotBrain().Decide(withRing(-4, 5, 0)).move;
        EXPECT_LT(back.x, -0.9f) << "and to the other side from the other side";
    }
    {
        // In a gap: it fights on, but only toward or away from the centre.
        const Vec3 m = PilotBrain().Decide(withRing(22.5f, 5, 0)).move;
        const Vec3 across(radialOf(22.5f).z, 0, -radialOf(22.5f).x);
        EXPECT_NEAR(Dot(m, across), 0.0f, 0.01f);
    }
    {
        // Too near for any gap to hold the character: straight away from the centre.
        const Vec3 m = PilotBrain().Decide(withRing(10, 1, 0)).move;
        EXPECT_GT(Dot(m, radialOf(10)), 0.99f);
    }
    EXPECT_EQ(PilotBrain().Decide(withRing(0, 3, 6)).move, calm) << "the ring already went past";
    EXPECT_EQ(PilotBrain().Decide(withRing(0, 14, 0)).move, calm) << "beyond its reach";
}

TEST(PilotBrain, KeepsItsTargetUntilAnotherIsMuchNearerOrItTakesNoHarm) {
    // First frame: the nearest of two in the line of fire, at +x. Second frame: as the case says.
    struct Case {
        const char* name;
        Vec3 first;  // where the first target now stands
        bool firstVisible;
        Vec3 second; // where the other one now stands
        bool aimsAtFirst;
    };
    // A pick is held for kTargetHold whatever happens (a target that leaves the line of fire is
    // shot at for kSightMemory after it was last seen); after that the rules above choose.
    const std::vector<Case> cases = {
        {"the other a little nearer", Vec3(6.5f, 0, 0), true, Vec3(0, 0, 5), true},
        {"the other much nearer for a moment", Vec3(6.5f, 0, 0), true, Vec3(0, 0, 3), true},
        {"the other much nearer for good", Vec3(6.5f, 0, 0), true, Vec3(0, 0, 3), false},
        {"out of the line of fire for a moment", Vec3(6.5f, 0, 0), false, Vec3(0, 0, 7), true},
        {"out of the line of fire for good", Vec3(6.5f, 0, 0), false, Vec3(0, 0, 7), false},
    };
    for (const Case& c : cases) {
        PilotBrain brain;
        PilotView v = Fighting();
        AddEnemy(v, Vec3(6, 0, 0), true);
        AddEnemy(v, Vec3(0, 0, 7), true);
        v.muzzleForward = Vec3(1, 0, 0);
        ASSERT_GT(brain.Decide(v).aim.x, 0.99f) << c.name;
        const bool forGood = std::string_view(c.name).ends_with("for good");
        v.time += forGood ? PilotBrain::kTargetHold + 0.1 : 0.1;
        const Vec3 expected = c.aimsAtFirst ? c.first : c.second;
        v.muzzleForward = expected / std::sqrt(Dot(expected, expected));
        v.enemyCount = 0;
        // Sorted by distance, as the senses hand them over.
        const bool firstNearer = Dot(c.first, c.first) < Dot(c.second, c.second);
        AddEnemy(v, firstNearer ? c.first : c.second, firstNearer ? c.firstVisible : true);
        AddEnemy(v, firstNearer ? c.second : c.first, firstNearer ? true : c.firstVisible);
        PilotIntent intent = brain.Decide(v);
        if (!c.aimsAtFirst) {
            // A switch lifts the aim finger for a frame (the aim assist lets go), then aims anew.
            EXPECT_EQ(intent.aim, Vec3(0.0f)) << c.name;
            v.time += 1.0 / 60;
            intent = brain.Decide(v);
        }
        const Vec3 at = c.aimsAtFirst ? c.first : c.second;
        EXPECT_NEAR(Dot(intent.aim, at / std::sqrt(Dot(at, at))), 1.0f, 1e-4f) << c.name;
    }

    // Fire that does no harm for kHarmlessTime, though the target drops out of the line of fire
    // now and then: once the other comes into the line of fire, it is fought instead.
    PilotBrain brain;
    PilotView v = Fighting();
    AddEnemy(v, Vec3(6, 0, 0), true);
    AddEnemy(v, Vec3(0, 0, 8), false);
    v.muzzleForward = Vec3(1, 0, 0);
    for (int i = 1; i * 0.1 <= PilotBrain::kHarmlessTime + 1.0; ++i) {
        v.time = 10 + i * 0.1;
        v.position = Vec3(0, 0, static_cast<float>(i % 2) * 0.4f); // on the move: not stuck
        v.enemies[0].visible = i % 5 != 0;
        brain.Decide(v);
    }
    v.enemies[0].visible = v.enemies[1].visible = true;
    v.muzzleForward = Vec3(0, 0, 1);
    EXPECT_GT(brain.Decide(v).aim.z, 0.99f) << "the unharmed one passed over";
}

// Fire that keeps missing a target in the line of fire: the pilot stops walking so its aim settles,
// and goes back to moving as soon as a shot lands.
TEST(PilotBrain, StandsToAimWhenItsFireKeepsMissing) {
    PilotBrain brain;
    PilotView v = Fighting();
    AddEnemy(v, Vec3(6, 0, 0), true);
    v.muzzleForward = Vec3(1, 0, 0);
    EXPECT_NE(brain.Decide(v).move, Vec3(0.0f)) << "strafes while the shots are new";
    PilotIntent intent;
    for (int i = 1; i * 0.1 <= PilotBrain::kSettleTime + 0.2; ++i) {
        v.time = 10 + i * 0.1;
        intent = brain.Decide(v);
    }
    EXPECT_EQ(intent.move, Vec3(0.0f));
    EXPECT_NE(intent.aim, Vec3(0.0f));
    v.time += 0.1;
    v.enemies[0].health -= 10;
    EXPECT_NE(brain.Decide(v).move, Vec3(0.0f)) << "a hit: back to moving";
}

// The stick is turned until the muzzle, off the body's centre and lagging the stick, points at the
// target; and a line of fire that flickers does not lift the finger.
TEST(PilotBrain, TrimsTheAimUntilTheMuzzleIsOnTargetAndHoldsFireThroughFlicker) {
    PilotBrain brain;
    PilotView v = Fighting();
    AddEnemy(v, Vec3(6, 0, 0), true);
    v.muzzle = Vec3(0, 1, -0.4f); // the gun hand to the right of the line of fire
    float heading = 0;           // radians from +x toward -z: where the body points the muzzle
    for (int i = 0; i < 120; ++i) {
        v.time = 10 + i / 60.0;
        v.muzzleForward = Vec3(std::cos(heading), 0, -std::sin(heading));
        v.enemies[0].visible = i % 3 != 2;
        const PilotIntent intent = brain.Decide(v);
        ASSERT_NE(intent.aim, Vec3(0.0f)) << "fire held at frame " << i;
        // The body follows the stick, 8 degrees short toward the legs' side.
        heading = std::atan2(-intent.aim.z, intent.aim.x) - 0.14f;
    }
    const Vec3 toTarget = v.enemies[0].position - v.muzzle;
    const float wanted = std::atan2(-toTarget.z, toTarget.x);
    EXPECT_NEAR(heading, wanted, 0.01f);
}

// A body that turns a quarter of the way toward the stick each 1/60 s frame and leans 8 degrees off it:
// the trim brings the muzzle onto the target within half a second and holds it there; a target that stays behind cover lifts the trigger after kTriggerMemory.
TEST(PilotBrain, TrimSettlesOnALaggingBodyAndFireStopsBehindCover) {
    PilotBrain brain;
    PilotView v = Fighting();
    AddEnemy(v, Vec3(6, 0, 3), true);
    const float wanted = std::atan2(-3.0f, 6.0f);
    float heading = 0.6f; // turned well away from the target
    float worstLate = 0;  // the largest error after the first half second
    for (int i = 0; i < 90; ++i) {
        v.time = 10 + i / 60.0;
        v.muzzleForward = Vec3(std::cos(heading), 0, -std::sin(heading));
        const PilotIntent intent = brain.Decide(v);
        ASSERT_NE(intent.aim, Vec3(0.0f)) << "fire held at frame " << i;
        const float stick = std::atan2(-intent.aim.z, intent.aim.x);
        heading += 0.25f * (stick - 0.14f - heading);
        if (i >= 30) worstLate = std::max(worstLate, std::abs(heading - wanted));
    }
    EXPECT_LT(worstLate, 0.03f);

    v.enemies[0].visible = false;
    v.time += PilotBrain::kTriggerMemory * 0.5;
    EXPECT_NE(brain.Decide(v).aim, Vec3(0.0f)) << "a moment out of sight: still firing";
    v.time += PilotBrain::kTriggerMemory;
    EXPECT_EQ(brain.Decide(v).aim, Vec3(0.0f)) << "behind cover: the trigger let go";
}

TEST(PilotBrain, StepsAsideWhenStuckOnTheWayOut) {
    PilotBrain brain;
    PilotView v = Fighting();
    v.exitOpen = true;
    v.exitPosition = Vec3(0, 0, 20);
    EXPECT_GT(brain.Decide(v).move.z, 0.99f);
    v.time += PilotBrain::kStuckTime; // not a step further
    brain.Decide(v);
    v.time += 0.1;
    EXPECT_LT(std::abs(brain.Decide(v).move.z), 0.01f) << "aside, across the way";
    v.time += PilotBrain::kSidestepTime;
    v.position = Vec3(1, 0, 0); // the step was made
    EXPECT_GT(brain.Decide(v).move.z, 0.9f) << "then on again";
}

TEST(PilotBrain, ClearedRoomWalksToOrbsThenTheExit) {
    PilotBrain brain;
    PilotView v = Fighting();
    v.exitOpen = true;
    v.exitPosition = Vec3(0, 0, 20);
    v.pickups[0] = {Vec3(5, 0, 0), false};
    v.pickupCount = 1;
    EXPECT_GT(brain.Decide(v).move.x, 0.99f) << "the resting orb first";
    v.orbsFlying = true; // the room sent them to the character: no need to fetch them
    EXPECT_GT(brain.Decide(v).move.z, 0.99f) << "then the exit";
    EXPECT_EQ(brain.Decide(v).aim, Vec3(0.0f));
    v.transitioning = true;
    EXPECT_EQ(brain.Decide(v).move, Vec3(0.0f)) << "hands off during a transition";
}

TEST(PilotHands, SticksLandThenDragAndLiftWhenIdle) {
    // Without a camera a ground direction maps to the screen as x right, z up.
    engine::ScriptedInputSource source;
    engine::InputState state;
    PilotHands hands;
    const engine::Vec2 screen(1280, 720);
    const auto frame = [&](const PilotIntent& intent) {
        hands.Act(intent, screen, source);
        state.BeginFrame();
        source.Poll(state);
        state.EndFrame();
        return std::vector<engine::Touch>(state.touches().begin(), state.touches().end());
    };
    PilotIntent walk;
    walk.move = Vec3(0, 0, 1);
    walk.aim = Vec3(1, 0, 0);
    std::vector<engine::Touch> t = frame(walk);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].phase, engine::TouchPhase::Began);
    EXPECT_EQ(t[0].position, PilotHands::kMoveBase * screen);
    EXPECT_LT(t[0].position.x, screen.x / 2) << "movement on the left half";
    EXPECT_GE(t[1].position.x, screen.x / 2) << "aim on the right half";
    t = frame(walk);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].phase, engine::TouchPhase::Moved);
    EXPECT_NEAR(t[0].deltaPosition.y, PilotHands::kDrag * screen.y, 1e-3f);
    EXPECT_NEAR(t[1].deltaPosition.x, PilotHands::kDrag * screen.y, 1e-3f);
    t = frame(walk);
    EXPECT_EQ(t[0].phase, engine::TouchPhase::Stationary);
    t = frame(PilotIntent{});
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].phase, engine::TouchPhase::Ended);
    EXPECT_EQ(t[1].phase, engine::TouchPhase::Ended);
    PilotIntent tap;
    tap.tap = true;
    tap.tapPoint = engine::Vec2(640, 360);
    t = frame(tap);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].phase, engine::TouchPhase::Began);
    t = frame(PilotIntent{});
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].phase, engine::TouchPhase::Ended) << "a tap lifts on the next frame";
}

// One-thumb play with auto-fire: short stands (which fire) between steps; a dodge moves at once; a
// gun that stays off the target ends the stand; with nothing in reach it just walks.
TEST(OneThumbRhythm, StandsAndStepsInTurnAndDodgesAtOnce) {
    const Vec3 strafe(1, 0, 0);
    const double dt = 1.0 / 60.0;
    struct Case {
        const char* name;
        bool dodgeAt1s;   // a projectile comes at 1 s into the fight
        bool gunOnTarget; // all along
        double firstStep; // game seconds into the fight the first step starts
    };
    const Case cases[] = {
        {"stand, step, stand again", false, true, OneThumbRhythm::kStand},
        {"a dodge ends the stand", true, true, 1.0},
        {"gun off the target after the turn", false, false, OneThumbRhythm::kTurn + OneThumbRhythm::kOffTarget},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneThumbRhythm rhythm;
        double stepAt = -1, standAgain = -1;
        for (double t = 0; t < 3.0; t += dt) {
            const bool dodge = c.dodgeAt1s && t >= 1.0 && t < 1.0 + dt;
            const Vec3 move = rhythm.Move(t, strafe, true, dodge, c.gunOnTarget);
            if (move != Vec3(0.0f) && stepAt < 0) stepAt = t;
            if (move == Vec3(0.0f) && stepAt >= 0 && standAgain < 0) standAgain = t;
        }
        EXPECT_NEAR(stepAt, c.firstStep, 2 * dt);
        EXPECT_NEAR(standAgain - stepAt, OneThumbRhythm::kStep, 2 * dt) << "a short step, then stand again";
    }
    OneThumbRhythm idle;
    EXPECT_EQ(idle.Move(0, strafe, false, false, false), strafe) << "nothing in reach: walk on";
}

} // namespace
