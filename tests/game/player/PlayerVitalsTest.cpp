/*
 * Exercises the character's health, shields, perks, death, push-back, spawning and remote calls.
 * Most tests set fields or call methods directly on a character from PlayerWorld, then step frames
 * or advance the clock where the result depends on time. Table tests build a new world for each
 * case, so no damage, perk or timer carries over to the next one.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "core/Time.h"
#include "effects/SoundManager.h"
#include "game/player/PlayerWorld.h"
#include "progression/E_PERK.h"

using playertest::PlayerWorld;

namespace {

const engine::Vec3 kDir{0, 0, 1};

struct HitCase {
    const char* name;
    float shields;
    int32_t damage;
    float shieldsAfter;
    int32_t healthAfter;
};

TEST(PlayerVitals, HitsGoThroughShieldsThenHealth) {
    // Shields take the hit first and health gets what is left: with 10 shields and 25 damage, 15
    // passes through and 100 becomes 85. Health is whole, so a fractional remainder is rounded
    // before it is taken off.
    const HitCase cases[] = {
        {"absorbed by shields", 25, 10, 15, 100},
        {"overflow to health", 10, 25, 0, 85},
        {"fraction of a shield point rounds to even", 0.3f, 25, 0, 75}, // 24.7 -> 25
        {"no shields", 0, 30, 0, 70},
        {"zero damage changes nothing", 20, 0, 20, 100},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerWorld w;
        SinglePlayerNetworkedPlayer* p = w.MakePlayer();
        p->shields = c.shields;
        p->maxShields = 60;
        p->HitCheck(c.damage, {}, kDir, 0);
        EXPECT_FLOAT_EQ(p->shields, c.shieldsAfter);
        EXPECT_EQ(p->health, c.healthAfter);
        // The target must move together with health, or the two would disagree after a hit.
        EXPECT_EQ(p->healthTarget, c.healthAfter);
        // Every hit, zero included, restarts the regeneration delay.
        EXPECT_FLOAT_EQ(p->nextShieldRegenerateTime, static_cast<float>(engine::Time::time()) + 8.0f);
        // The hit also puts the regeneration rate back to zero, so the ramp starts again from the
        // bottom after the delay.
        EXPECT_FLOAT_EQ(p->curShieldRegenRate, 0);
    }
}

TEST(PlayerVitals, DeathAtZeroIsSentOnceAndLaterHitsAreIgnored) {
    PlayerWorld w;
    SinglePlayerNetworkedPlayer* p = w.MakePlayer();
    p->HitCheck(100, {}, kDir, 0);
    EXPECT_EQ(p->health, 0);
    EXPECT_TRUE(p->isDead);
    EXPECT_FALSE(p->IsAlive());
    // Health is already 0 and could not show a second hit, so the damage average is kept to prove
    // that the hit is dropped before any bookkeeping.
    const float avg = p->avgDmg;
    p->HitCheck(40, {}, kDir, 0);
    EXPECT_EQ(p->health, 0);
    EXPECT_FLOAT_EQ(p->avgDmg, avg);
    // The report has to be composed before its data is read, since that is the step expected to
    // bring in the character's state.
    RunReport::Compose(); // what the report is written with
    EXPECT_EQ(RunReport::Data()["player"]["died"], true);
    EXPECT_EQ(RunReport::Data()["player"]["health"], 0);
}

TEST(PlayerVitals, ADeathTopplesTheModelWhereTheCharacterFellAndItStaysDown) {
    PlayerWorld w;
    SinglePlayerNetworkedPlayer* p = w.MakePlayer();
    Body* body = p->body.Get();
    ASSERT_NE(body, nullptr);
    const engine::Vec3 at = p->transform().position();
    // Taken before the hit, because the tilt is measured against the model's own upright
    // direction.
    const engine::Vec3 up = body->transform().up();
    p->HitCheck(100, {}, kDir, 0);
    ASSERT_TRUE(p->isDead);
    // Tilt of the model from upright, degrees.
    const auto tilt = [&] {
        // Rounding can push the dot product of two unit vectors slightly past 1, and acos would
        // then return NaN. The factor turns radians into degrees.
        const float c = std::clamp(glm::dot(body->transform().up(), up), -1.0f, 1.0f);
        return std::acos(c) * 57.2957795f;
    };
    w.world.Advance(0.2); // about half the fall
    const float halfway = tilt();
    EXPECT_GT(halfway, 5.0f) << "falling";
    EXPECT_LT(halfway, 60.0f) << "not down at once";
    // This is 1.2 s after the death: the fall has ended, yet the object must still be active. The
    // check a second later shows that the model neither rises nor tips further.
    w.world.Advance(1.0);
    EXPECT_NEAR(tilt(), 82.0f, 3.0f) << "lying on the floor";
    EXPECT_TRUE(p->gameObject().activeInHierarchy()) << "the body holds a beat before it goes";
    w.world.Advance(1.0);
    EXPECT_NEAR(tilt(), 82.0f, 3.0f) << "stays down";
    const engine::Vec3 now = p->transform().position();
    EXPECT_NEAR(now.x, at.x, 1e-3f);
    EXPECT_NEAR(now.z, at.z, 1e-3f);
}

TEST(PlayerVitals, HurtSoundAtMostOncePerHalfSecond) {
    PlayerWorld w;
    std::vector<SoundManager::Played> plays;
    // The recorder keeps writing into this local vector until it is told to stop.
    SoundManager::RecordPlays(&plays);
    SinglePlayerNetworkedPlayer* p = w.MakePlayer();
    p->hurtSound.name = "player_hurt";
    // No frame passes between the five hits, so they share one time stamp and only the first may
    // sound.
    for (int i = 0; i < 5; ++i) p->HitCheck(1, {}, kDir, 0);
    EXPECT_EQ(plays.size(), 1u);
    w.world.Advance(1.6);
    p->HitCheck(1, {}, kDir, 0);
    EXPECT_EQ(plays.size(), 2u);
    // The vector is destroyed before the world is, so recording must end first or a late sound
    // would write into freed memory.
    SoundManager::RecordPlays(nullptr);
}

TEST(PlayerVitals, HealingCapsAtMaximumAndNeverRevives) {
    PlayerWorld w;
    SinglePlayerNetworkedPlayer* p = w.MakePlayer();
    // 90 + 30 would be 120, which is cut to the maximum of 100.
    p->health = p->healthTarget = 90;
    p->AddHealth(30);
    EXPECT_EQ(p->health, 100);
    // Each kill gives back the leech amount, so 50 becomes 53.
    p->healthLeechAmount = 3;
    p->health = 50;
    p->KilledEnemy(E_ENEMY_TYPE::GRUNT);
    EXPECT_EQ(p->health, 53);
    // Death is set by hand here. Both ways of gaining health, the direct one and the leech on a
    // kill, must then leave it at 0.
    p->isDead = true;
    p->health = 0;
    p->AddHealth(30);
    p->KilledEnemy(E_ENEMY_TYPE::GRUNT);
    EXPECT_EQ(p->health, 0);
}

struct PerkCase {
    const char* name;
    int32_t health, maxHealth; // before
    std::vector<E_PERK> picks;
    int32_t healthAfter, maxHealthAfter;
    float maxShieldsAfter;
    float speedAfter;
};

TEST(PlayerVitals, PerkRefreshRebuildsVitals) {
    // Each health pick adds 25 to a base of 100, and health keeps its share of the maximum: 60 /
    // 100 of 125 is 75, and 75 / 125 of 150 is 90. Each shield pick adds 15, and each speed pick
    // multiplies by 1.2, so two give 1.44.
    const PerkCase cases[] = {
        {"health capacity rescales health", 60, 100, {E_PERK::HEALTH_CAPACITY}, 75, 125, 0, 1},
        {"second pick rounds up in single precision", 75, 125, {E_PERK::HEALTH_CAPACITY, E_PERK::HEALTH_CAPACITY}, 90, 150, 0, 1},
        {"shield capacity refills shields", 100, 100, {E_PERK::SHIELD_CAPACITY, E_PERK::SHIELD_CAPACITY}, 100, 100, 30, 1},
        {"movement speed multiplies", 100, 100, {E_PERK::MOVEMENT_SPEED, E_PERK::MOVEMENT_SPEED}, 100, 100, 0, 1.44f},
        {"an empty slot only refreshes", 100, 100, {E_PERK::COUNT}, 100, 100, 0, 1},
    };
    for (const PerkCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerWorld w;
        SinglePlayerNetworkedPlayer* p = w.MakePlayer();
        // All picks but the last are put in place as already owned, without a refresh; the last
        // one goes through ApplyPerk, which must rebuild the totals from the whole list. A case
        // therefore needs at least one pick.
        p->activePerks.assign(c.picks.begin(), c.picks.end() - 1);
        p->maxHealth = c.maxHealth;
        p->health = p->healthTarget = c.health;
        // A value of 1 matches no expected result, so the refresh has to write the shields: up to
        // 30 with two picks, down to 0 with none.
        p->shields = 1;
        p->ApplyPerk(c.picks.back());
        EXPECT_EQ(p->health, c.healthAfter);
        EXPECT_EQ(p->healthTarget, c.healthAfter);
        EXPECT_EQ(p->maxHealth, c.maxHealthAfter);
        EXPECT_FLOAT_EQ(p->maxShields, c.maxShieldsAfter);
        EXPECT_FLOAT_EQ(p->shields, c.maxShieldsAfter);
        EXPECT_NEAR(p->speedMultiplier, c.speedAfter, 1e-5f);
        // Even the COUNT entry is appended to the list, although it changes no vitals.
        EXPECT_EQ(p->activePerks.size(), c.picks.size());
    }
}

TEST(PlayerVitals, ShieldsWaitEightSecondsThenRampUp) {
    PlayerWorld w;
    SinglePlayerNetworkedPlayer* p = w.MakePlayer();
    p->ApplyPerk(E_PERK::SHIELD_CAPACITY);
    // One pick gives 15 shields, so this hit empties them exactly and leaves health alone.
    p->HitCheck(15, {}, kDir, 0);
    ASSERT_FLOAT_EQ(p->shields, 0);
    w.world.Advance(7.9);
    EXPECT_FLOAT_EQ(p->shields, 0);
    // 9.9 s have passed since the hit, so regeneration has run for about 1.9 s and must be under
    // way but not finished.
    w.world.Advance(2.0);
    EXPECT_GT(p->shields, 0);
    EXPECT_LT(p->shields, 15);
    w.world.Advance(30);
    EXPECT_FLOAT_EQ(p->shields, 15);
}

TEST(PlayerVitals, PushBackMovesAlongTheMeshAndHonoursTheLock) {
    PlayerWorld w;
    w.BuildFloor();
    SinglePlayerNetworkedPlayer* p = w.MakePlayer({10, 0, 10});
    // The second argument is the point to be pushed away from: from z = 10 the character ends near
    // z = 12. The push holds the movement lock itself and releases it when it ends.
    p->PushBack(50, {10, 0, 8}); // 2 units away from the push position, +z
    EXPECT_TRUE(p->movementLocked);
    w.world.Step(60);
    EXPECT_FALSE(p->movementLocked);
    EXPECT_NEAR(p->transform().position().z, 12.0f, 0.05f);

    // Locked (a room transition, or another push): no movement at all.
    p->LockMovement(true);
    const engine::Vec3 before = p->transform().position();
    // A push that arrives while the lock is held is dropped whole: it neither moves the character
    // nor releases a lock it did not take.
    p->PushBack(50, {10, 0, 8});
    w.world.Step(30);
    EXPECT_EQ(p->transform().position(), before);
    EXPECT_TRUE(p->movementLocked);
}

TEST(PlayerVitals, SpawnBeforeTheBodyExistsIsRetriedForFiveSeconds) {
    PlayerWorld w;
    // Starting at y = -100 makes a completed spawn plain from the position alone.
    SinglePlayerNetworkedPlayer* p = w.MakePlayer({0, -100, 0}, /*withBody=*/false, /*spawn=*/false);
    p->SpawnRPC({5, 0, 5}, engine::Rotation::Identity());
    EXPECT_FALSE(p->hasSpawned);
    // Half a second without a body is well within the five seconds, so the pending spawn must
    // still go through once the body is set.
    w.world.Step(30);
    p->body = engine::Handle<Body>(w.MakeBody(&p->gameObject()));
    w.world.Step(2);
    EXPECT_TRUE(p->hasSpawned);
    EXPECT_EQ(p->transform().position(), engine::Vec3(5, 0, 5));

    // Without a body for 5 s the spawn is dropped.
    SinglePlayerNetworkedPlayer* q = w.MakePlayer({0, -100, 0}, false, false);
    q->SpawnRPC({5, 0, 5}, engine::Rotation::Identity());
    w.world.Advance(5.2);
    // The body arrives 0.2 s too late, and the old request must not come back to life.
    q->body = engine::Handle<Body>(w.MakeBody(&q->gameObject()));
    w.world.Step(2);
    EXPECT_FALSE(q->hasSpawned);
}

TEST(PlayerVitals, RemoteCallsReachTheCharacter) {
    PlayerWorld w;
    SinglePlayerNetworkedPlayer* p = w.MakePlayer();
    engine::NetworkView* view = p->GetNetworkView();
    // Calls are found by name, which works because PlayerWorld registers them when it is built.
    view->RPC("HitCheck", engine::RpcTarget::All, 10, engine::Vec3(0), kDir, 0);
    EXPECT_EQ(p->health, 90);
    view->RPC("KilledEnemy", engine::RpcTarget::All, E_ENEMY_TYPE::GRUNT);
    view->RPC("Transition", engine::RpcTarget::All, engine::Vec3(3, 0, 4), engine::Rotation::Identity());
    EXPECT_EQ(p->transform().position(), engine::Vec3(3, 0, 4));
    // Others leaves out the sender, and this character is the sender, so its health stays at 90.
    view->RPC("HitCheck", engine::RpcTarget::Others, 10, engine::Vec3(0), kDir, 0);
    EXPECT_EQ(p->health, 90);
}

TEST(PlayerVitals, SetUpRecordRoundTripsAsJson) {
    SinglePlayerNetworkedPlayer::PlayerSetupInfo info{"_Jin", "Ada"};
    // The comparison is on the exact text, so key order and the absence of spaces are part of what
    // is checked.
    EXPECT_EQ(info.ToJson(), R"({"bodyId":"_Jin","name":"Ada"})");
    SinglePlayerNetworkedPlayer::PlayerSetupInfo back;
    ASSERT_TRUE(SinglePlayerNetworkedPlayer::PlayerSetupInfo::FromJson(info.ToJson(), back));
    EXPECT_EQ(back.bodyId, "_Jin");
    EXPECT_EQ(back.name, "Ada");
    // A number where text is expected is refused, not converted, just like input that is not JSON
    // at all.
    EXPECT_FALSE(SinglePlayerNetworkedPlayer::PlayerSetupInfo::FromJson("{\"bodyId\": 3}", back));
    EXPECT_FALSE(SinglePlayerNetworkedPlayer::PlayerSetupInfo::FromJson("not json", back));
}

} // namespace
