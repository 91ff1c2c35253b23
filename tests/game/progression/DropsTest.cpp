/*
 * Checks what enemies leave behind: experience orbs and health pickups that rest where they drop
 * and later fly to the player. The static flag XpObject::goToPlayer releases them; the tests set
 * it by hand where the game would do so on a cleared room. Each orb then waits out its own delay,
 * flies, credits one perk point and goes inactive into a pool. The fixture places the enemy ten
 * units from the player, so a flight takes visible time.
 */
#include <gtest/gtest.h>

#include "ProgressionWorld.h"
#include "core/Runtime.h"
#include "core/Transform.h"
#include "progression/HealthObject.h"
#include "physics/SphereCollider.h"

namespace progression_test {
namespace {

using engine::GameObject;
using engine::Vec3;

struct Drops : ::testing::Test, ProgressionWorld {
    PerkManager* pm = Perks();
    GameObject* player = world.Create("Player");
    GameObject* enemy = world.Create("Enemy");

    Drops() {
        player->transform().SetPosition({10, 0, 0});
        enemy->transform().SetPosition({0, 0, 0});
    }
    // Every orb out, in the order placed.
    XpObject* Orb(int32_t value = 1) { return XpObject::Spawn(&enemy->transform(), &player->transform(), value); }
    // A collected orb is switched off and pooled rather than freed, so its pointer can still be
    // asked after the collection.
    static bool Collected(const XpObject* orb) { return !orb->gameObject().activeSelf(); }
};

TEST_F(Drops, OrbsRestUntilTheRoomIsClearedThenTakeOffAfterHalfToOneSecond) {
    XpObject* orbs[5];
    for (XpObject*& o : orbs) ASSERT_NE(o = Orb(), nullptr);
    Vec3 rest[5];
    for (int i = 0; i < 5; ++i) {
        rest[i] = orbs[i]->transform().position();
        const Vec3 d = rest[i] - enemy->transform().position();
        EXPECT_GE(glm::length(Vec3(d.x, 0, d.z)), 0.1f - 1e-4f);
        EXPECT_LE(glm::length(Vec3(d.x, 0, d.z)), 1.0f + 1e-4f);
        EXPECT_GE(d.y, 0.0f);
        EXPECT_LE(d.y, 0.1f + 1e-4f);
    }
    EXPECT_EQ(XpObject::allXP().size(), 5u);

    // Other enemies still fight: the orbs stay put however long it takes.
    world.Advance(4.0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(orbs[i]->transform().position(), rest[i]);

    XpObject::goToPlayer = true;
    const double cleared = Now();
    double takeOff[5] = {-1, -1, -1, -1, -1};
    StepUntil(
        [&] {
            // Position is compared exactly with the resting place, so the smallest movement counts
            // as the take-off. An entry that is no longer -1 keeps its first time.
            for (int i = 0; i < 5; ++i)
                if (takeOff[i] < 0 && (Collected(orbs[i]) || orbs[i]->transform().position() != rest[i]))
                    takeOff[i] = Now() - cleared;
            return std::ranges::all_of(takeOff, [](double t) { return t >= 0; });
        },
        3.0);
    for (double t : takeOff) {
        EXPECT_GE(t, 0.5);
        // The two extra frames of 1/60 s allow for the take-off being noticed only after a whole
        // step.
        EXPECT_LE(t, 1.0 + 2.0 / 60);
    }

    EXPECT_GT(StepUntil([&] { return std::ranges::all_of(orbs, Collected); }, 3.0), 0) << "all arrive";
    EXPECT_EQ(pm->perkXP, 5);
    EXPECT_TRUE(XpObject::allXP().empty());
}

TEST_F(Drops, TheFlightEndsOnTheTargetAndTheOrbIsCreditedOnce) {
    XpObject* orb = Orb(7);
    XpObject::goToPlayer = true;
    Vec3 last = orb->transform().position();
    float closest = 1e9f;
    StepUntil(
        [&] {
            // Follows the orb only while it is active, so the closest distance comes from the
            // flight and not from wherever the pooled object lies afterwards.
            if (!Collected(orb)) last = orb->transform().position();
            closest = std::min(closest, glm::distance(last, player->transform().position()));
            return Collected(orb);
        },
        5.0);
    EXPECT_TRUE(Collected(orb));
    EXPECT_LT(closest, 1.5f) << "it flew most of the way before the flight ended";
    EXPECT_EQ(pm->perkXP, 1) << "one point per orb, whatever its value";
    world.Step(10);
    EXPECT_EQ(pm->perkXP, 1);
}

TEST_F(Drops, WalkingOverARestingOrbCollectsIt) {
    player->SetLayer(engine::LayerNames::NameToLayer("Player"));
    player->AddComponent<engine::SphereCollider>()->radius = 0.5f;
    XpObject* orb = Orb();
    // A collider on another layer (the enemy that dropped it) does not pick it up.
    enemy->AddComponent<engine::SphereCollider>()->radius = 2.0f;
    // The orb rests little more than 1 unit from the enemy at most, so the radius of 2 surely
    // covers it and only the layer can keep it from being collected.
    world.Step(5);
    EXPECT_FALSE(Collected(orb));

    player->transform().SetPosition(orb->transform().position());
    world.Step(2);
    EXPECT_TRUE(Collected(orb));
    EXPECT_EQ(pm->perkXP, 1);
    // The flag was not raised, so contact alone made the collection.
    EXPECT_FALSE(XpObject::goToPlayer);
}

TEST_F(Drops, ALostTargetCollectsAtOnce) {
    XpObject* orb = Orb();
    XpObject::goToPlayer = true;
    engine::Runtime::Destroy(player);
    // One step is far shorter than the half second an orb waits before take-off, so the lost
    // target must cut that delay short.
    world.Step();
    EXPECT_TRUE(Collected(orb));
    EXPECT_EQ(pm->perkXP, 1);
}

TEST_F(Drops, WaitForXPEndsWhenTheOrbsAreInOrAfterThreeSeconds) {
    struct Case {
        int orbs;
        bool homing;
        double minSeconds, maxSeconds;
    } cases[] = {
        {0, false, 0.0, 1.5 / 60}, // nothing out: its first frame
        {3, false, 3.0, 3.0 + 1.5 / 60}, // resting orbs: the deadline
        {3, true, 0.5, 2.5},             // flying orbs: when the last arrives
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orbs);
        XpObject::goToPlayer = c.homing;
        for (int i = 0; i < c.orbs; ++i) Orb();
        GameObject* host = world.Create("Host");
        const double start = Now();
        engine::SequenceHandle h = host->AddComponent<engine::Component>()->StartSequence(XpObject::WaitForXP());
        // With no orbs out the sequence may end as it starts and leave an empty handle, which
        // counts as 0 seconds.
        const double took = h ? StepUntil([&] { return !h.IsRunning(); }, 5.0) : 0.0;
        EXPECT_GE(took, c.minSeconds);
        EXPECT_LE(took, c.maxSeconds);
        EXPECT_EQ(XpObject::allXP().size(), c.homing ? 0u : static_cast<size_t>(c.orbs));
        (void)start;
        // The cases share one world, so orbs still resting are sent home here; otherwise they
        // would be counted in the next case.
        XpObject::goToPlayer = true;
        world.Advance(3.0);
    }
}

TEST_F(Drops, HealthPickupsRestOnTheSpotAndFlyLikeOrbs) {
    enemy->transform().SetPosition({1, 0, 2});
    HealthObject* pickup = HealthObject::Spawn(&enemy->transform(), &player->transform(), 25);
    ASSERT_NE(pickup, nullptr);
    EXPECT_EQ(pickup->transform().position(), Vec3(1, 0, 2));
    EXPECT_EQ(pickup->healthValue, 25);
    world.Advance(2.0);
    EXPECT_EQ(pickup->transform().position(), Vec3(1, 0, 2));
    EXPECT_TRUE(XpObject::allXP().empty()) << "pickups are not orbs the door waits for";

    XpObject::goToPlayer = true;
    // More than 0.5 s shows that the pickup also waits before it takes off.
    EXPECT_GT(StepUntil([&] { return !pickup->gameObject().activeSelf(); }, 4.0), 0.5);
    EXPECT_EQ(pm->perkXP, 0);
}

TEST_F(Drops, APooledOrbIsReusedWithFreshTiming) {
    XpObject* first = Orb();
    XpObject::goToPlayer = true;
    StepUntil([&] { return Collected(first); }, 4.0);
    XpObject::goToPlayer = false;
    XpObject* second = Orb();
    EXPECT_EQ(&second->gameObject(), &first->gameObject()) << "taken back from the pool";
    // Two seconds exceed the longest take-off delay, so timing left over from the first flight
    // would show as an early departure.
    world.Advance(2.0);
    EXPECT_TRUE(second->gameObject().activeSelf()) << "rests again";
    EXPECT_EQ(pm->perkXP, 1);
}

} // namespace
} // namespace progression_test
