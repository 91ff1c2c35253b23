/*
 * Follows instances through their pooled life: made or taken by CreatePooled, used, handed back by
 * DestroyPooled or by a DestroyAfter component, and taken again. ObjectPoolManager keeps one pool
 * per template, and a test sets the manager up itself only when it wants a prewarm list. Reuse
 * hands back the same object, so instances are compared by pointer. StartProbe shows when an
 * instance is started or restarted, and engine::Handle shows that outside references end when the
 * instance goes back.
 */
#include <gtest/gtest.h>

#include "EffectsWorld.h"
#include "content/ContentProject.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "effects/DestroyAfter.h"
#include "effects/ObjectPool.h"
#include "effects/ObjectPoolManager.h"
#include "math/Rotation.h"
#include "player/BulletTracer.h"
#include "render/TrailRenderer.h"
#include "ui/Text.h"

namespace effects_test {
namespace {

using engine::GameObject;
using engine::Vec3;

// Nothing on the orb hands it back by itself, so it stays in use until a test returns it.
constexpr const char* kOrb = R"({"name": "Orb", "components": [{"type": "StartProbe"}],
                                 "children": [{"name": "Glow", "active": false}]})";

TEST(ObjectPool, NamesPoolsAfterTheTemplateAndReusesFirstInFirstOut) {
    EffectsWorld fx;
    const engine::Template* orb = fx.Load("Test/Orb", kOrb);
    ASSERT_NE(orb, nullptr);
    // The test sets up no manager of its own; CreatePooled works all the same, and both calls
    // share one pool.
    GameObject* a = ObjectPoolManager::CreatePooled(orb, {1, 0, 0}, engine::Rotation::Identity());
    GameObject* b = ObjectPoolManager::CreatePooled(orb, {2, 0, 0}, engine::Rotation::Identity());
    ASSERT_TRUE(a && b);
    ObjectPoolManager* manager = ObjectPoolManager::Instance();
    ASSERT_EQ(manager->PoolCount(), 1u);
    ObjectPool* pool = manager->PoolAt(0);
    EXPECT_EQ(pool->gameObject().name(), "Orb Pool");
    EXPECT_EQ(pool->gameObject().parent(), &manager->gameObject());
    EXPECT_EQ(a->name(), "Orb");
    // An instance in use stands at the top of the scene; once returned it hangs under its pool's
    // object.
    EXPECT_EQ(a->parent(), nullptr);

    ObjectPoolManager::DestroyPooled(a);
    ObjectPoolManager::DestroyPooled(b);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->parent(), &pool->gameObject());
    EXPECT_EQ(pool->Count(), 2u);
    std::vector<std::string> lines;
    manager->OverlayLines(lines);
    // The first line counts pools; the one after it gives the template's name and its idle
    // instances, here a and b.
    EXPECT_EQ(lines, (std::vector<std::string>{"Pools: 1", "Orb: 2"}));

    // The one idle longest comes back first.
    EXPECT_EQ(ObjectPoolManager::CreatePooled(orb, {}, engine::Rotation::Identity()), a);
    // A stack would have handed out b first and a here.
    EXPECT_EQ(ObjectPoolManager::CreatePooled(orb, {}, engine::Rotation::Identity()), b);
    EXPECT_EQ(pool->Count(), 0u);
}

TEST(ObjectPool, AReusedInstanceIsPosedActiveAndRestartedBeforeCreatePooledReturns) {
    EffectsWorld fx;
    const engine::Template* orb = fx.Load("Test/Orb", kOrb);
    GameObject* a = ObjectPoolManager::CreatePooled(orb, {}, engine::Rotation::Identity());
    // A fresh instance gets its OnStart from the runtime in its first frame, so a step is needed
    // before the count is 1.
    fx.world.Step();
    auto* probe = a->GetComponent<StartProbe>();
    ASSERT_EQ(probe->starts, 1);
    const engine::Handle<GameObject> before(a);

    ObjectPoolManager::DestroyPooled(a);
    // A handle taken while it was in use reads empty once it is back in the pool, and stays empty.
    EXPECT_FALSE(before);
    const engine::Quat turn = engine::Rotation::Euler(0, 90, 0);
    GameObject* again = ObjectPoolManager::CreatePooled(orb, {3, 4, 5}, turn);
    ASSERT_EQ(again, a);
    EXPECT_EQ(probe->starts, 2); // at once, not a frame later
    EXPECT_TRUE(again->activeInHierarchy());
    EXPECT_EQ(again->parent(), nullptr);
    EXPECT_NEAR(again->transform().position().z, 5.0f, 1e-5);
    EXPECT_NEAR(engine::Rotation::Angle(again->transform().rotation(), turn), 0.0f, 1e-3);
    // The object is active again at the same address, yet the old handle stays empty, so a holder
    // from the previous use cannot act on the new one.
    EXPECT_FALSE(before);
    fx.world.Step();
    // CreatePooled already restarted the instance, and the runtime must not start it a second time
    // in the next frame.
    EXPECT_EQ(probe->starts, 2);
}

TEST(ObjectPool, ReturningTwiceQueuesOnceAndForeignOrDeadObjectsAreHandled) {
    EffectsWorld fx;
    const engine::Template* orb = fx.Load("Test/Orb", kOrb);
    GameObject* a = ObjectPoolManager::CreatePooled(orb, {}, engine::Rotation::Identity());
    ObjectPoolManager::DestroyPooled(a);
    ObjectPoolManager::DestroyPooled(a);
    ObjectPool* pool = ObjectPoolManager::Instance()->FindPool(orb);
    EXPECT_EQ(pool->Count(), 1u);
    GameObject* first = ObjectPoolManager::CreatePooled(orb, {}, engine::Rotation::Identity());
    // The queue held a once, and the line above took it, so this call has to make a new instance.
    GameObject* second = ObjectPoolManager::CreatePooled(orb, {}, engine::Rotation::Identity());
    EXPECT_EQ(first, a);
    EXPECT_NE(second, a); // not handed out to two users

    // An object no pool made is destroyed; a null one is ignored.
    GameObject* stray = fx.world.Create("Stray");
    const engine::Handle<GameObject> strayHandle(stray);
    ObjectPoolManager::DestroyPooled(stray);
    // The handle empties within the call, with no step in between.
    EXPECT_FALSE(strayHandle);
    ObjectPoolManager::DestroyPooled(nullptr);

    // A delayed return does nothing if the instance was returned and reused meanwhile.
    ObjectPoolManager::DestroyPooled(first, 0.5f);
    // The immediate return overtakes the one due in 0.5 s. After the reuse below, the run of 0.6 s
    // passes that due time, and the late return must not take the instance from its new user.
    ObjectPoolManager::DestroyPooled(first);
    GameObject* reused = ObjectPoolManager::CreatePooled(orb, {}, engine::Rotation::Identity());
    // Only the same object makes the check below mean anything: another one would have no return
    // pending.
    ASSERT_EQ(reused, first);
    fx.Run(0.6);
    EXPECT_TRUE(reused->activeSelf());
}

TEST(ObjectPool, TheStatisticsOverlayListsPoolsWhileDebugIsSet) {
    EffectsWorld fx;
    const engine::Template* orb = fx.Load("Test/Orb", kOrb);
    GameObject* a = ObjectPoolManager::CreatePooled(orb, {0, 0, 0}, engine::Rotation::Identity());
    ObjectPoolManager::DestroyPooled(a);
    ObjectPoolManager* manager = ObjectPoolManager::Instance();
    // About three frames, enough for the manager to act on the debug flag.
    fx.Run(0.05);
    EXPECT_EQ(manager->gameObject().Find("PoolStatistics"), nullptr); // nothing until asked for

    manager->debug = true;
    fx.Run(0.05);
    GameObject* overlay = manager->gameObject().Find("PoolStatistics");
    ASSERT_NE(overlay, nullptr);
    auto* text = overlay->GetComponentInChildren<engine::Text>(true);
    ASSERT_NE(text, nullptr);
    // The text is the OverlayLines of the manager joined by line breaks; the one orb was returned,
    // so it counts as idle.
    EXPECT_EQ(text->text, "Pools: 1\nOrb: 1");

    manager->debug = false;
    fx.Run(0.05);
    // Switching debug off hides the overlay and keeps the object, so the pointer is still good.
    EXPECT_FALSE(overlay->activeSelf());
}

TEST(DestroyAfter, ReturnsToThePoolAfterTheRoundedWaitOnEveryActivation) {
    // In these cases 0.3 s is kept as it is, while the longer waits end on a whole second: 1.2 and
    // 1.25 become 1, and 1.75 becomes 2.
    struct Case {
        float after, expected;
    } cases[] = {{0.3f, 0.3f}, {1.0f, 1.0f}, {1.2f, 1.0f}, {1.25f, 1.0f}, {1.75f, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        // A new world for each case, so that no pool or template of the last one, loaded under the
        // same path, carries over.
        EffectsWorld fx;
        const engine::Template* t = fx.Load(
            "Test/Spark", R"({"name": "Spark", "components": [{"type": "DestroyAfter", "pooled": true, "after": )" +
                              std::to_string(c.after) + "}]}");
        ASSERT_NE(t, nullptr);
        for (int use = 0; use < 2; ++use) {
            GameObject* o = ObjectPoolManager::CreatePooled(t, {}, engine::Rotation::Identity());
            // The loop steps until the component hands the instance back, which deactivates it;
            // the 5 s limit ends it if that does not happen.
            const double start = fx.Now();
            while (o->activeSelf() && fx.Now() - start < 5) fx.world.Step();
            // A fresh instance starts its countdown at its first frame, a reused one at once.
            const double frame = use == 0 ? 1.0 / 60 : 0.0;
            // For 0.3 s the first use is expected at about 0.317 s and the second at 0.3 s, each
            // give or take one frame, since time moves in whole frames.
            EXPECT_NEAR(fx.Now() - start, c.expected + frame, 1.0 / 60 + 1e-4) << "use " << use;
        }
        EXPECT_EQ(ObjectPoolManager::Instance()->PoolCount(), 1u);
    }
}

TEST(DestroyAfter, DestroysItsObjectWhenNotPooled) {
    EffectsWorld fx;
    GameObject* o = fx.world.Create("Smoke");
    // Setting the wait after AddComponent is early enough, because the countdown begins at the
    // component's first frame.
    o->AddComponent<DestroyAfter>()->after = 0.5f;
    const engine::Handle<GameObject> h(o);
    // 0.45 s falls short of the wait. The next run ends at 0.55 s, past 0.5 s plus the one frame
    // before the countdown begins.
    fx.Run(0.45);
    EXPECT_TRUE(h);
    fx.Run(0.1);
    EXPECT_FALSE(h);
}

} // namespace
} // namespace effects_test

namespace effects_test {
namespace {

// Instances made ahead of need wake when first handed out, start once, before CreatePooled
// returns, and then cycle as any other.
TEST(ObjectPool, PrewarmedInstancesStartOnceWhenFirstTaken) {
    EffectsWorld fx;
    const engine::Template* orb = fx.Load("Test/Orb", kOrb);
    const engine::Template* managerTemplate = fx.Load("Test/Pools", R"({"name": "Pools", "components": [
        {"type": "ObjectPoolManager", "prewarm": [{"prefab": "Test/Orb", "count": 2}]}]})");
    ASSERT_TRUE(orb && managerTemplate);
    // Instantiated before the first CreatePooled, so that this manager, with its prewarm list, is
    // the one Instance returns; its name is checked below.
    managerTemplate->Instantiate(fx.world.runtime());
    ObjectPoolManager* manager = ObjectPoolManager::Instance();
    ASSERT_EQ(manager->gameObject().name(), "Pools");
    fx.world.Step();
    ObjectPool* pool = manager->FindPool(orb);
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->Count(), 2u);
    // IdleAt looks at the head of the queue without taking it, so the instance can be checked
    // while dormant and then recognised when it is handed out.
    GameObject* idle = pool->IdleAt(0);
    ASSERT_NE(idle, nullptr);
    EXPECT_FALSE(idle->activeInHierarchy());
    EXPECT_EQ(idle->GetComponent<StartProbe>()->starts, 0) << "dormant: nothing of it has run";

    GameObject* a = ObjectPoolManager::CreatePooled(orb, {1, 2, 3}, engine::Rotation::Identity());
    ASSERT_EQ(a, idle);
    EXPECT_EQ(a->GetComponent<StartProbe>()->starts, 1) << "started at once";
    fx.world.Step(2);
    EXPECT_EQ(a->GetComponent<StartProbe>()->starts, 1) << "and not again by the runtime";
    EXPECT_EQ(pool->Count(), 1u);
    ObjectPoolManager::DestroyPooled(a);
    EXPECT_EQ(pool->Count(), 2u) << "handed back like any instance";
}

} // namespace
} // namespace effects_test

namespace effects_test {
namespace {

// A reused instance keeps the references it holds to its own parts (a bullet's trail and flight
// visuals), while handles from outside still read empty.
TEST(ObjectPool, AReusedInstanceKeepsItsReferencesToItsOwnParts) {
    EffectsWorld fx;
    engine::ContentProject::LoadLayers(fx.library.contentRoot());
    // A shipped prefab, because the test needs a component that refers to other parts of its own
    // instance.
    const engine::Template* bullet = fx.library.Load("Prefabs/SinglePlayer/Bullets/PlayerBullet");
    ASSERT_NE(bullet, nullptr);
    GameObject* a = ObjectPoolManager::CreatePooled(bullet, {}, engine::Rotation::Identity());
    ASSERT_NE(a, nullptr);
    auto* tracer = a->GetComponent<BulletTracer>();
    ASSERT_NE(tracer, nullptr);
    engine::TrailRenderer* trail = tracer->trailRenderer.Get();
    ASSERT_NE(trail, nullptr);
    // Held by the test and not by the instance, so it empties at the first return and stays empty
    // through all three rounds.
    const engine::Handle<engine::TrailRenderer> outside(trail);
    for (int use = 0; use < 3; ++use) {
        ObjectPoolManager::DestroyPooled(a);
        // The same instance has to come back, or `tracer` would belong to one that is not in use.
        ASSERT_EQ(ObjectPoolManager::CreatePooled(bullet, {}, engine::Rotation::Identity()), a);
        EXPECT_EQ(tracer->trailRenderer.Get(), trail) << "use " << use;
        EXPECT_NE(tracer->basicEffect.Get(), nullptr);
        EXPECT_NE(tracer->rangeEndEffect.Get(), nullptr);
        EXPECT_FALSE(outside);
    }
}

} // namespace
} // namespace effects_test
