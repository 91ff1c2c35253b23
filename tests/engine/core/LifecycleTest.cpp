#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Recorder.h"
#include "core/Runtime.h"
#include "support/HeadlessWorld.h"

using engine::Component;
using engine::GameObject;
using engine::Handle;
using testing::ElementsAre;
using testing_support::HeadlessWorld;
using testing_support::Recorder;

namespace {

// Marks the phases the runtime reaches through a system, so hook order can be checked against them.
struct PhaseMarker : engine::RuntimeSystem {
    std::vector<std::string>& log;
    explicit PhaseMarker(std::vector<std::string>& l) : log(l) {}
    void OnPollInput(engine::Runtime&) override { log.push_back("input"); }
    void AfterPhysicsStep(engine::Runtime&) override { log.push_back("triggers"); }
    void OnRender(engine::Runtime&) override { log.push_back("render"); }
};

engine::Sequence NoteEachFrame(std::vector<std::string>& log) {
    for (;;) {
        co_await engine::Wait::NextFrame();
        log.push_back("sequence");
    }
}

TEST(Lifecycle, FrameOrderOfHooksSequencesAndSystems) {
    std::vector<std::string> log; // outlives the world: teardown hooks still write to it
    HeadlessWorld world(0.02f); // one physics step per frame
    PhaseMarker marker(log);
    world.runtime().AddSystem(&marker);
    GameObject* o = world.Create("A");
    auto* r = o->AddComponent<Recorder>(log, "a");
    r->StartSequence(NoteEachFrame(log));
    EXPECT_THAT(log, ElementsAre("a.OnCreate", "a.OnEnable"));
    log.clear();
    world.Step();
    EXPECT_THAT(log, ElementsAre("input", "triggers", "a.OnStart", "a.OnFrame", "sequence", "a.OnLateFrame", "render"));
    log.clear();
    world.Step();
    EXPECT_THAT(log, ElementsAre("input", "a.OnPhysicsStep", "triggers", "a.OnFrame", "sequence", "a.OnLateFrame",
                                 "render"));
    world.runtime().RemoveSystem(&marker);
}

TEST(Lifecycle, ActivationHooksAcrossTheTree) {
    std::vector<std::string> log; // outlives the world: teardown hooks still write to it
    HeadlessWorld world;
    GameObject* parent = world.Create("P");
    GameObject* child = world.Create("C", parent);
    parent->AddComponent<Recorder>(log, "p");
    child->AddComponent<Recorder>(log, "c");
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_THAT(log, ElementsAre("p.OnCreate", "p.OnEnable", "c.OnCreate", "c.OnEnable", "p.OnDisable", "c.OnDisable",
                                 "p.OnEnable", "c.OnEnable"));
    log.clear();
    child->SetActive(false);
    parent->SetActive(false);
    parent->SetActive(true); // the child stays inactive in the hierarchy
    EXPECT_THAT(log, ElementsAre("c.OnDisable", "p.OnDisable", "p.OnEnable"));
    EXPECT_FALSE(child->activeInHierarchy());
}

TEST(Lifecycle, ObjectCreatedInactiveIsCreatedAtFirstActivationAndStartsOnce) {
    std::vector<std::string> log; // outlives the world: teardown hooks still write to it
    HeadlessWorld world;
    GameObject* o = world.Create("O");
    o->SetActive(false);
    auto* r = o->AddComponent<Recorder>(log, "o");
    world.Step();
    EXPECT_TRUE(log.empty());
    o->SetActive(true);
    world.Step();
    o->SetActive(false);
    o->SetActive(true);
    world.Step();
    r->SetEnabled(false);
    world.Step();
    std::erase(log, "o.OnPhysicsStep"); // steps fall on some of these frames; not what this test is about
    EXPECT_THAT(log, ElementsAre("o.OnCreate", "o.OnEnable", "o.OnStart", "o.OnFrame", "o.OnLateFrame", "o.OnDisable",
                                 "o.OnEnable", "o.OnFrame", "o.OnLateFrame", "o.OnDisable"));
}

TEST(Lifecycle, StartMessageIsResentToActiveComponents) {
    std::vector<std::string> log; // outlives the world: teardown hooks still write to it
    HeadlessWorld world;
    GameObject* o = world.Create("Pooled");
    o->AddComponent<Recorder>(log, "p");
    world.Step();
    log.clear();
    o->SendMessage("Start");
    EXPECT_THAT(log, ElementsAre("p.OnStart"));
}

class PhysicsOnly : public Component {
public:
    int steps = 0;

protected:
    void OnPhysicsStep() override { ++steps; }
};

TEST(Lifecycle, ComponentsWithoutPerFrameHooksLeaveTheUpdateLists) {
    HeadlessWorld world(0.05f); // 2 physics steps in the first frame, then 3, then 2 ...
    auto* p = world.Create()->AddComponent<PhysicsOnly>();
    world.Step(2);
    EXPECT_EQ(world.runtime().updateListSize(0), 0u); // OnFrame
    EXPECT_EQ(world.runtime().updateListSize(2), 1u); // OnPhysicsStep
    EXPECT_EQ(p->steps, 3);                           // none in the frame it started
}

TEST(Lifecycle, PhysicsStepsFollowGameTimeAndAreBounded) {
    HeadlessWorld world;
    auto* p = world.Create()->AddComponent<PhysicsOnly>();
    world.Step(); // starts
    p->steps = 0;
    world.runtime().Step(1.0f);  // a stall: clamped to 1/3 s, 16 or 17 steps, never more
    EXPECT_GE(p->steps, 16);
    EXPECT_LE(p->steps, engine::Runtime::kMaxPhysicsSteps);
    EXPECT_NEAR(world.runtime().time().deltaTime, 1.0f / 3.0f, 1e-6);
}

TEST(Lifecycle, InvalidFrameTimesAreClampedAndLoggedOnce) {
    HeadlessWorld world;
    for (float dt : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 1e9f}) world.runtime().Step(dt);
    const auto& t = world.runtime().time();
    EXPECT_TRUE(std::isfinite(t.time));
    EXPECT_GT(t.time, 0.0);
    EXPECT_LE(t.time, 3 * engine::Runtime::kMinFrameTime + engine::Runtime::kMaxFrameTime + 1e-6);
    int warnings = 0;
    for (const auto& l : world.logLines()) warnings += l.find("frame time") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

class DestroysOwnObjectOnCreate : public Component {
protected:
    void OnCreate() override { engine::Runtime::Destroy(&gameObject()); }
};

TEST(Lifecycle, ComponentDestroyingItsObjectInOnCreateStopsFurtherHooks) {
    std::vector<std::string> log; // outlives the world: teardown hooks still write to it
    HeadlessWorld world;
    world.runtime().BeginBuild();
    GameObject* o = world.Create("Twin");
    o->AddComponent<DestroysOwnObjectOnCreate>();
    o->AddComponent<Recorder>(log, "later");
    world.runtime().EndBuild(o);
    EXPECT_TRUE(log.empty());
    world.Step();
    EXPECT_EQ(world.runtime().RootCount(), 0u);
}

} // namespace
