// The enemy body: shields and damage rounding, the killing hit, death, contact-damage ticks.
#include <gtest/gtest.h>

#include "EnemyTestWorld.h"
#include "enemies/EnemyContactDamage.h"
#include "enemies/GeneralAI.h"
#include "enemies/GeneralAIController.h"
#include "physics/SphereCollider.h"

namespace {

using enemies_test::EnemyTestWorld;

const engine::NetPlayer kLocal{1, "local", "u1"};

class HalvingBody : public GeneralAI {
public:
    float DamageReduction() override { return 0.5f; }
};

// Health and shields are written between adding the body and the first world step, so that
// start-up sees them. After the constructor returns, body->shields already equals startingShields,
// which the shield cases assert before they hit.
template <typename Body = GeneralAI> struct BodyFixture {
    EnemyTestWorld t;
    engine::GameObject* obj = nullptr;
    Body* body = nullptr;
    GeneralAIController* controller = nullptr;
    engine::SphereCollider* collider = nullptr;
    BodyFixture(int health, float shields) {
        obj = t.world.Create("Enemy");
        obj->SetLayer(engine::Physics::NameToLayer("Enemy"));
        body = obj->AddComponent<Body>();
        body->startingHealth = health;
        body->startingShields = shields;
        controller = obj->AddComponent<GeneralAIController>();
        collider = obj->AddComponent<engine::SphereCollider>();
        t.world.Step();
    }
};

TEST(GeneralAIDamageTest, ShieldsAbsorbFirstAndPassTheRestRoundedHalfToEven) {
    struct Case {
        float shields;
        int hit;
        float shieldsAfter;
        int healthAfter;
    };
    // A hit of 10 on 3 shields leaves 7 for health: 100 - 7 = 93. On 2.5 shields it leaves 7.5,
    // which rounds to 8 and gives 92. A hit of exactly 3 empties the shields without touching
    // health.
    for (const Case c : {Case{3, 10, 0, 93}, Case{3, 3, 0, 100}, Case{3, 2, 1, 100}, Case{2.5f, 10, 0, 92},
                         Case{0, 10, 0, 90}}) {
        BodyFixture<> f(100, c.shields);
        ASSERT_EQ(f.body->shields, c.shields);
        f.body->Damage(kLocal, c.hit, false);
        EXPECT_FLOAT_EQ(f.body->shields, c.shieldsAfter) << c.shields << " shields, hit " << c.hit;
        EXPECT_EQ(f.body->health, c.healthAfter) << c.shields << " shields, hit " << c.hit;
    }
}

TEST(GeneralAIDamageTest, ReductionRoundsTheRemainingDamage) {
    BodyFixture<HalvingBody> f(100, 0);
    f.body->Damage(kLocal, 7, false); // 3.5 -> 4
    EXPECT_EQ(f.body->health, 96);
    // 3.5 becomes 4 under either rounding rule, so this is the hit that tells them apart: half to
    // even takes 2 from 96, where half up would take 3 and leave 93.
    f.body->Damage(kLocal, 5, false); // 2.5 -> 2
    EXPECT_EQ(f.body->health, 94);
}

TEST(GeneralAIDamageTest, KillingHitDiesOnceAndIsRemovedThreeSecondsLater) {
    BodyFixture<> f(20, 0);
    // The hit exceeds the 20 health by 30, and health must stop at 0 instead of going negative.
    f.body->Damage(kLocal, 50, false);
    EXPECT_EQ(f.body->health, 0);
    EXPECT_TRUE(f.body->dead);
    EXPECT_TRUE(f.body->IsDead());
    EXPECT_EQ(f.controller->state(), &f.controller->deadState);
    EXPECT_FALSE(f.collider->enabled());

    // Later hits and death calls change nothing.
    f.body->Damage(kLocal, 50, false);
    f.body->Die(kLocal);
    EXPECT_EQ(f.body->health, 0);

    // The object is destroyed during the advance, so f.obj and f.body must not be read after it.
    // The handle can still be asked. 2.9 and then 3.1 seconds bracket the removal time.
    engine::Handle<engine::GameObject> handle(f.obj);
    f.t.world.Advance(2.9);
    EXPECT_TRUE(handle);
    f.t.world.Advance(0.2);
    EXPECT_FALSE(handle);
}

TEST(GeneralAIDamageTest, ShieldsWaitForTheirDelayAndEveryHitResetsTheRamp) {
    BodyFixture<> f(100, 10);
    f.body->Damage(kLocal, 10, false);
    ASSERT_EQ(f.body->shields, 0);
    f.t.world.Advance(4.9);
    EXPECT_EQ(f.body->shields, 0);
    f.t.world.Advance(1.0);
    EXPECT_GT(f.body->shields, 0);
    f.body->Damage(kLocal, 1, false);
    EXPECT_EQ(f.body->curShieldRegenRate, 0);
    const float held = f.body->shields;
    f.t.world.Advance(4.9);
    EXPECT_EQ(f.body->shields, held);
    // The refilled fraction after t seconds is 0.05 t^2: full within about 4.5 s.
    f.t.world.Advance(0.1 + 4.6);
    // With a delay of 5 s, the 0.1 ends it and 4.6 s of ramp follow: 0.05 * 4.6^2 is about 1.06,
    // just past full. The refill must stop at the starting 10.
    EXPECT_FLOAT_EQ(f.body->shields, 10);
}

TEST(GeneralAIBodyTest, HealthPercentageCountsShieldsAsFullHealth) {
    BodyFixture<> f(50, 5);
    EXPECT_EQ(f.body->HealthPercentage(), 100);
    f.body->Damage(kLocal, 10, false); // 5 to shields, 5 to health
    // The first 5 of the hit go to the shields, so 45 of 50 health remain, which is 90 percent.
    EXPECT_EQ(f.body->HealthPercentage(), 90);
}

TEST(GeneralAIBodyTest, GroupPartnerIsCountWithoutPreferences) {
    BodyFixture<> f(50, 0);
    // A probability of one takes chance out of the test, so COUNT can only come from the empty
    // preference list.
    f.body->groupingProbability = 1;
    EXPECT_EQ(f.body->GetGroupEnemyType(), E_ENEMY_TYPE::COUNT);
    f.body->preferredGroupEnemies = {E_ENEMY_TYPE::GRUNT};
    EXPECT_EQ(f.body->GetGroupEnemyType(), E_ENEMY_TYPE::GRUNT);
}

TEST(EnemyContactDamageTest, TickDamageDividesByTheTickRoundingHalvesToEven) {
    struct Case {
        int perSecond;
        float tick;
        int expected;
    };
    // 5 / 2 is 2.5 and rounds down to 2, while 7 / 2 is 3.5 and rounds up to 4: halves go to the
    // even neighbour.
    for (const Case c : {Case{10, 0.5f, 20}, Case{5, 2.0f, 2}, Case{7, 2.0f, 4}, Case{0, 0.5f, 0}}) {
        EnemyTestWorld t;
        auto* contact = t.world.Create("Contact")->AddComponent<EnemyContactDamage>();
        contact->damagePerSecond = c.perSecond;
        contact->damageTick = c.tick;
        // tickDamage is worked out from the two fields during this step, so they have to be set
        // before it.
        t.world.Step();
        EXPECT_EQ(contact->tickDamage, c.expected) << c.perSecond << " per second, tick " << c.tick;
    }
}

} // namespace
