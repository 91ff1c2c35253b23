/*
 * Checks what happens between the call to Destroy and the end of the frame: handles turn empty and
 * hooks run at once, while the memory stays valid until the frame ends. Further tests cover
 * destroying a single component, reissuing handles of a living object, and objects that outlast a
 * scene change. Recorder writes hook calls into a log owned by the test, so the log is declared
 * before the world.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Recorder.h"
#include "support/HeadlessWorld.h"

using engine::Component;
using engine::GameObject;
using engine::Handle;
using engine::Runtime;
using testing::ElementsAre;
using testing_support::HeadlessWorld;
using testing_support::Recorder;

namespace {

class Probe : public Component {
public:
    Handle<GameObject> self;
    bool sawSelfEmptyInDestroy = false;
    // Points at a flag owned by the test, which the destructor sets. It shows when the memory
    // goes, separately from OnDestroy.
    bool* freed = nullptr;
    ~Probe() override {
        if (freed) *freed = true;
    }

protected:
    // An unset handle would read empty as well, so the result means something only after the test
    // has pointed self at the owner.
    void OnDestroy() override { sawSelfEmptyInDestroy = !self; }
};

TEST(Destruction, HandlesReadEmptyAtOnceAndMemoryLivesToTheEndOfTheFrame) {
    std::vector<std::string> log; // outlives the world: teardown hooks still write to it
    HeadlessWorld world;
    GameObject* o = world.Create("Doomed");
    GameObject* child = world.Create("Child", o);
    auto* probe = o->AddComponent<Probe>();
    bool freed = false;
    probe->freed = &freed;
    probe->self = o;
    child->AddComponent<Recorder>(log, "c");
    Handle<GameObject> h(o), hc(child);
    Handle<Probe> hp(probe);
    // Drops the entries from creation, leaving only what Destroy causes.
    log.clear();
    Runtime::Destroy(o);
    EXPECT_FALSE(h);
    EXPECT_FALSE(hc);
    EXPECT_FALSE(hp);
    // Reading through the raw pointer is still valid here, as the object is freed only in the Step
    // below.
    EXPECT_TRUE(probe->sawSelfEmptyInDestroy);
    EXPECT_THAT(log, ElementsAre("c.OnDisable", "c.OnDestroy"));
    EXPECT_FALSE(freed);
    EXPECT_EQ(world.runtime().RootCount(), 0u);
    world.Step();
    EXPECT_TRUE(freed);
    Runtime::Destroy(o == nullptr ? nullptr : static_cast<GameObject*>(nullptr)); // harmless
}

TEST(Destruction, DestroyedComponentLeavesItsObjectAndTheUpdateLists) {
    std::vector<std::string> log; // outlives the world: teardown hooks still write to it
    HeadlessWorld world;
    GameObject* o = world.Create();
    auto* r = o->AddComponent<Recorder>(log, "r");
    // Runs one frame first so that the component is already being updated when it is destroyed.
    world.Step();
    Runtime::Destroy(r);
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
    // Destroying the component logs its own hooks; only calls made after that matter here.
    log.clear();
    world.Step();
    EXPECT_TRUE(log.empty());
}

TEST(Destruction, ReissuedHandlesMakeOldOnesStale) {
    HeadlessWorld world;
    GameObject* o = world.Create("Bullet");
    Handle<GameObject> before(o);
    // The object lives on, but handles taken earlier no longer reach it, as needed when one object
    // is used again in a new role.
    o->ReissueHandles();
    EXPECT_FALSE(before);
    EXPECT_EQ(Handle<GameObject>(o).Get(), o);
}

TEST(Destruction, ObjectsMarkedToSurviveSceneLoadsDoSo) {
    HeadlessWorld world;
    world.runtime().SetScenes({{0, "Map", ""}, {1, "World", ""}});
    int loads = 0;
    // Stands in for real scene content: each load leaves an object named after its scene, and the
    // counter shows how often the loader ran.
    world.runtime().SetSceneLoader([&](Runtime& rt, const engine::SceneInfo& s) {
        ++loads;
        rt.CreateObject("from " + s.name);
        return true;
    });
    ASSERT_TRUE(world.runtime().LoadScene(0));
    GameObject* keeper = world.Create("Keeper");
    GameObject* keptChild = world.Create("KeptChild", keeper);
    // Keeper is never marked directly, so its survival shows that the mark went up from the child.
    Runtime::DontDestroyOnLoad(keptChild); // marks the root
    Handle<GameObject> mapObject(world.runtime().Find("from Map"));
    ASSERT_TRUE(mapObject);
    auto op = world.runtime().LoadSceneAsync(1);
    EXPECT_FALSE(op->isDone);
    EXPECT_TRUE(mapObject); // completes at the start of the next frame
    world.Step();
    EXPECT_TRUE(op->isDone);
    EXPECT_FALSE(mapObject);
    EXPECT_NE(world.runtime().Find("Keeper"), nullptr);
    EXPECT_NE(world.runtime().Find("from World"), nullptr);
    EXPECT_EQ(world.runtime().activeSceneIndex(), 1);
    world.ExpectError("build index 7");
    // No scene has index 7, so the operation comes back already failed, without waiting for a
    // frame.
    EXPECT_TRUE(world.runtime().LoadSceneAsync(7)->failed);
    // One call for Map and one for World; the failed request never reached the loader.
    EXPECT_EQ(loads, 2);
}

} // namespace
