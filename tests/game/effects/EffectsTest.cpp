/*
 * Drives effects from the call that asks for them to the particles, sounds and pooled instances
 * that come of it, in a headless world stepped by hand. EffectsManager::DoEffect looks up the
 * prefab of an effect type and shows an instance from the pool that ObjectPoolManager keeps for
 * that template; the ImpactEffect on it plays and later goes back. The templates are inline JSON,
 * except for the shipped walking character. Sounds are seen through SoundManager::RecordPlays,
 * which holds a pointer to a test's vector, so it has to be reset to null before that vector dies.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EffectsWorld.h"
#include "animation/AnimationController.h"
#include "animation/AnimatorControllerLibrary.h"
#include "content/ContentProject.h"
#include "core/GameObject.h"
#include "effects/EffectsManager.h"
#include "effects/FootFallEffect.h"
#include "effects/ImpactEffect.h"
#include "effects/ObjectPool.h"
#include "effects/ObjectPoolManager.h"
#include "effects/ParticleScaler.h"
#include "effects/SoundManager.h"
#include "math/Rotation.h"
#include "render/ParticleSystem.h"

namespace effects_test {
namespace {

using engine::GameObject;
using engine::Vec3;

// The root takes `name`, which Effects::Live counts by. The child particle system is authored as
// not playing, so live particles can only come from the effect's activation. Both arguments are
// pasted in unescaped and must not hold quotes or backslashes.
std::string Effect(const char* name, const char* sound) {
    return std::string(R"({"name": ")") + name +
           R"(", "components": [{"type": "ImpactEffect", "pooled": true, "after": 1, "impactSound": ")" + sound +
           R"("}], "children": [{"name": "Sparks", "components": [{"type": "ParticleSystem", "burstCount": 4, "playing": false}]}]})";
}

struct Effects {
    EffectsWorld fx;
    std::vector<SoundManager::Played> sounds;
    EffectsManager* manager = nullptr;
    Effects() {
        fx.Load("Test/FxA", Effect("FxA", "impact_flesh"));
        fx.Load("Test/FxB", Effect("FxB", "impact_wall"));
        // BASIC_IMPACT_ENEMY is listed twice with different prefabs on purpose: if the last entry
        // won, an enemy impact would show FxB instead of FxA.
        fx.Load("Test/Effects", R"({"name": "Effects", "components": [{"type": "EffectsManager", "effects": [
            {"type": "BASIC_IMPACT_ENEMY", "prefab": "Test/FxA"},
            {"type": "BASIC_IMPACT_WORLD", "prefab": "Test/FxB"},
            {"type": "BASIC_IMPACT_ENEMY", "prefab": "Test/FxB"}]}]})");
        // No step follows, so DoEffect has to work as soon as Instantiate returns.
        manager = fx.library.Instantiate("Test/Effects")->GetComponent<EffectsManager>();
        SoundManager::RecordPlays(&sounds);
    }
    // The body runs before the members are destroyed, so recording ends while `sounds` still
    // exists.
    ~Effects() { SoundManager::RecordPlays(nullptr); }
    // Live (in use) instances of the effect template named `name`.
    size_t Live(const char* name) {
        std::vector<ImpactEffect*> all;
        // The search passes over inactive objects, and idle pooled instances are inactive, so only
        // effects in use are counted.
        fx.world.runtime().FindObjectsOfType(all);
        size_t n = 0;
        for (ImpactEffect* e : all) n += e->gameObject().name() == name;
        return n;
    }
};

TEST(EffectsManager, PlaysByTypeTheFirstDefinitionWinningAndNoneDoesNothing) {
    Effects e;
    EffectsManager::DoEffect(E_EFFECT_TYPE::BASIC_IMPACT_ENEMY, {1, 0, 0}, engine::Rotation::Identity(), 0);
    EffectsManager::DoEffect(E_EFFECT_TYPE::BASIC_IMPACT_WORLD, {2, 0, 0}, engine::Rotation::Identity(), 0);
    EffectsManager::DoEffect(E_EFFECT_TYPE::NONE, {3, 0, 0}, engine::Rotation::Identity(), 0);
    // In the same frame, before any step.
    EXPECT_EQ(e.Live("FxA"), 1u);
    // Had the second enemy definition won, this would be 2 and the count of FxA 0.
    EXPECT_EQ(e.Live("FxB"), 1u);
    // One pool for each of the two templates; the NONE call opened no third.
    EXPECT_EQ(ObjectPoolManager::Instance()->PoolCount(), 2u);
}

TEST(EffectsManager, AMissingDefinitionIsLoggedAndPlaysNothing) {
    Effects e;
    e.fx.world.ExpectError("Missing effect definition for XP_GAIN");
    EffectsManager::DoEffect(E_EFFECT_TYPE::XP_GAIN, {}, engine::Rotation::Identity(), 0);
    EXPECT_TRUE(e.fx.world.SawLine("Missing effect definition for XP_GAIN"));
    EXPECT_EQ(e.Live("FxA") + e.Live("FxB"), 0u);
}

TEST(EffectsManager, ADelayedEffectPlaysLaterAtThePoseOfTheCall) {
    Effects e;
    EffectsManager::DoEffect(E_EFFECT_TYPE::BASIC_IMPACT_ENEMY, {4, 0, 2}, engine::Rotation::Identity(), 0.5f);
    // 0.45 s stops short of the 0.5 s delay. The next run reaches 0.55 s, past the delay but well
    // inside the 1 s the effect then lives, so exactly one is live.
    e.fx.Run(0.45);
    EXPECT_EQ(e.Live("FxA"), 0u);
    e.fx.Run(0.1);
    ASSERT_EQ(e.Live("FxA"), 1u);
    std::vector<ImpactEffect*> all;
    e.fx.world.runtime().FindObjectsOfType(all);
    EXPECT_NEAR(all[0]->transform().position().x, 4.0f, 1e-5);
}

// An effect's prewarm readies that many idle instances when the manager starts, counting those the
// level's prewarm list already made (the two size one pool, they do not add up); a burst of that
// many then makes none.
TEST(EffectsManager, PrewarmReadiesThePoolOnceWhateverAskedFirst) {
    EffectsWorld fx;
    const engine::Template* a = fx.Load("Test/FxA", Effect("FxA", "impact_flesh"));
    fx.Load("Test/Pools", R"({"name": "Pools", "components": [
        {"type": "ObjectPoolManager", "prewarm": [{"prefab": "Test/FxA", "count": 3}]}]})");
    fx.Load("Test/Effects", R"({"name": "Effects", "components": [{"type": "EffectsManager", "effects": [
        {"type": "BASIC_IMPACT_ENEMY", "prefab": "Test/FxA", "prewarm": 5}]}]})");
    fx.library.Instantiate("Test/Pools");
    fx.library.Instantiate("Test/Effects");
    // The idle instances are made when the managers start, so a frame has to run before the pool
    // is looked at.
    fx.world.Step();
    ObjectPool* pool = ObjectPoolManager::Instance()->FindPool(a);
    ASSERT_NE(pool, nullptr);
    // The level's list asks for 3 and the effect for 5, so 2 are added to reach 5. Adding the two
    // requests up would give 8.
    EXPECT_EQ(pool->Count(), 5u);
    // Count is what lies idle now, MadeCount what was made in all; equal numbers mean nothing has
    // been taken yet.
    EXPECT_EQ(pool->MadeCount(), 5u);
    for (int i = 0; i < 5; ++i)
        EffectsManager::DoEffect(E_EFFECT_TYPE::BASIC_IMPACT_ENEMY, {}, engine::Rotation::Identity(), 0);
    EXPECT_EQ(pool->MadeCount(), 5u) << "the burst took idle instances only";
    // No time has passed, so the five of the burst are still in use and the pool has nothing idle
    // to give.
    EffectsManager::DoEffect(E_EFFECT_TYPE::BASIC_IMPACT_ENEMY, {}, engine::Rotation::Identity(), 0);
    EXPECT_EQ(pool->MadeCount(), 6u) << "past the prewarm the pool grows as before";
}

TEST(ImpactEffect, EveryActivationPlaysItsParticlesAndSoundAgain) {
    Effects e;
    // The first pass uses a fresh instance, the second the same one taken back from the pool.
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        e.sounds.clear();
        EffectsManager::DoEffect(E_EFFECT_TYPE::BASIC_IMPACT_WORLD, {}, engine::Rotation::Identity(), 0);
        std::vector<engine::ParticleSystem*> sparks;
        e.fx.world.runtime().FindObjectsOfType(sparks);
        ASSERT_EQ(sparks.size(), 1u);
        EXPECT_TRUE(sparks[0]->isPlaying());
        // The whole burst of 4 is there before any step.
        EXPECT_EQ(sparks[0]->aliveCount(), 4);
        EXPECT_TRUE(e.sounds.empty()); // the sound waits one frame
        e.fx.world.Step();
        ASSERT_EQ(e.sounds.size(), 1u);
        EXPECT_EQ(e.sounds[0].name, "impact_wall");
        // 1.1 s outlasts the effect's 1 s. The instance is only deactivated, not destroyed, so the
        // pointer in `sparks` can still be read below.
        e.fx.Run(1.1); // back to the pool, particles stopped and cleared
        EXPECT_EQ(e.Live("FxB"), 0u);
        EXPECT_FALSE(sparks[0]->isPlaying());
        EXPECT_EQ(sparks[0]->aliveCount(), 0);
    }
    // One idle instance after two uses shows that the second pass reused the first one's. Load
    // gives back the same template the effect was pooled under, which is the key FindPool needs.
    EXPECT_EQ(ObjectPoolManager::Instance()->FindPool(e.fx.library.Load("Test/FxB"))->Count(), 1u);
}

TEST(FootFallEffect, StepsAlternateTheTwoClipsWhateverTheFootAndIgnoreUnknownFeet) {
    EffectsWorld fx;
    std::vector<SoundManager::Played> sounds;
    SoundManager::RecordPlays(&sounds);
    fx.Load("Test/Walker", R"({"name": "Walker", "components": [{"type": "FootFallEffect",
        "footParticles": ["Dust", "Dust"], "footFall": ["footstep", "door_open"]}],
        "children": [{"name": "Dust", "components": [{"type": "ParticleSystem"}]}]})");
    auto* feet = fx.library.Instantiate("Test/Walker")->GetComponent<FootFallEffect>();
    // Of the six calls, -1 and 7 lie outside the two-entry lists and are dropped without using up
    // a turn. The feet left are 1, 1, 0, 0; choosing the clip by foot would give door_open twice
    // and then footstep twice.
    for (int foot : {1, 1, 0, -1, 7, 0}) feet->PlayFootEffect(foot);
    // Recording stops before the first ASSERT, because a failing ASSERT leaves the test at once.
    SoundManager::RecordPlays(nullptr);
    ASSERT_EQ(sounds.size(), 4u);
    const char* expected[] = {"footstep", "door_open", "footstep", "door_open"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sounds[i].name, expected[i]) << i;
        EXPECT_FLOAT_EQ(sounds[i].volume, 0.35f);
    }
}

TEST(FootFallEffect, TheShippedCharacterRaisesDustAndAlternatesItsStepsWhileWalking) {
    EffectsWorld fx;
    engine::AnimatorControllerLibrary controllers(fx.library.contentRoot());
    engine::AnimatorControllerLibrary* previous = engine::AnimatorControllerLibrary::Current();
    engine::AnimatorControllerLibrary::SetCurrent(&controllers);
    engine::ContentProject::LoadLayers(fx.library.contentRoot());
    std::vector<SoundManager::Played> sounds;
    SoundManager::RecordPlays(&sounds);
    GameObject* body = fx.library.Instantiate("Prefabs/SinglePlayer/Bodies/_Jin");
    ASSERT_NE(body, nullptr);
    fx.world.Step();
    EXPECT_TRUE(sounds.empty()); // standing still
    body->GetComponent<engine::AnimationController>()->SetTrigger("walk");
    // The walk cycle steps at 0 and 0.35 of its 0.9 s, the left foot first; dust lives 0.35 s.
    const auto dust = [&](const char* foot) { return body->Find(foot)->GetComponent<engine::ParticleSystem>()->aliveCount(); };
    fx.Run(0.5);
    // The steps at 0 and 0.35 s fall within the first 0.5 s.
    EXPECT_EQ(sounds.size(), 2u);
    // Dust raised at 0.35 s lives until 0.7 s, so the right foot's is still there at 0.5 s.
    EXPECT_GT(dust("LegsPivot/DustR"), 0);
    fx.Run(0.5);
    // The second cycle begins at 0.9 s with the left foot, so at 1.0 s its dust is fresh; that of
    // the step at 0 was gone by 0.35 s.
    EXPECT_GT(dust("LegsPivot/DustL"), 0);
    SoundManager::RecordPlays(nullptr);
    engine::AnimatorControllerLibrary::SetCurrent(previous);
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_EQ(sounds[0].name, "footstep");
    EXPECT_EQ(sounds[1].name, "footstep_b");
    EXPECT_EQ(sounds[2].name, "footstep");
}

TEST(ParticleScaler, ACharacterAtScaleTwoHalvesDistanceEmission) {
    EffectsWorld fx;
    fx.Load("Test/Big", R"({"name": "Big", "scale": [2, 2, 2], "components": [{"type": "ParticleScaler",
        "parentObject": "", "scaledParticles": ["Trail"]}],
        "children": [{"name": "Trail", "components": [{"type": "ParticleSystem", "rateOverDistance": 10}]}]})");
    GameObject* big = fx.library.Instantiate("Test/Big");
    auto* trail = big->Find("Trail")->GetComponent<engine::ParticleSystem>();
    // The multiplier is one over the scale, 1 / 2, and is already set when Instantiate returns.
    EXPECT_FLOAT_EQ(trail->rateOverDistanceMultiplier, 0.5f);
    // Moving 4 units emits 10 x 4 x 0.5 particles.
    fx.world.Step();
    // Emptied and restarted, so the count at the end holds only what the move emits.
    trail->Clear();
    trail->Play();
    fx.world.Step();
    big->transform().SetPosition({4, 0, 0});
    fx.world.Step();
    EXPECT_EQ(trail->aliveCount(), 20);
}

} // namespace
} // namespace effects_test
