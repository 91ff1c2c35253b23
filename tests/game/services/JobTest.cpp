/*
 * Checks jobs, which run a coroutine sequence on a shared host object and report through
 * onComplete whether they were killed. A job advances only when the world steps, so each test
 * makes one, sets its callback and then steps frames. The host is found or made on demand and
 * outlives scene loads.
 */
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "core/GameObject.h"
#include "core/Runtime.h"
#include "core/Sequence.h"
#include "services/CoroutineManager.h"
#include "services/Job.h"
#include "support/HeadlessWorld.h"

namespace {

using engine::Sequence;
using engine::Wait;
using testing_support::HeadlessWorld;

// Counts before it waits, so steps is the number of times the body ran. After the last count one
// more resume is needed to reach the end.
Sequence CountFrames(int& steps, int frames) {
    for (int i = 0; i < frames; ++i) {
        ++steps;
        co_await Wait::NextFrame();
    }
}

TEST(Job, EndsByItselfWithFalseAfterWaitingAFrameFirst) {
    HeadlessWorld world;
    int steps = 0;
    // Stays empty until the callback runs, so "not called" and "called with false" can be told
    // apart.
    std::optional<bool> result;
    auto job = Job::Make(CountFrames(steps, 3));
    job->onComplete = [&](bool killed) { result = killed; };
    EXPECT_TRUE(job->running);
    EXPECT_EQ(steps, 0); // waits one frame before the first step
    world.Step();
    EXPECT_EQ(steps, 1);
    world.Step(5);
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(job->running);
    EXPECT_EQ(result, false);
}

// The further steps after Kill check that neither the sequence nor the callback runs again.
TEST(Job, KilledJobStopsAdvancingAndReportsTrueOnce) {
    HeadlessWorld world;
    int steps = 0, calls = 0;
    bool lastKilled = false;
    auto job = Job::Make(CountFrames(steps, 100));
    job->onComplete = [&](bool killed) {
        ++calls;
        lastKilled = killed;
    };
    world.Step(3);
    const int before = steps;
    job->Kill();
    EXPECT_FALSE(job->running);
    world.Step(3);
    EXPECT_EQ(steps, before);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(lastKilled);
    EXPECT_TRUE(job->jobWasKilled);
}

// A step that kills its own job (an action that changes its owner's state) finishes first.
Sequence KillSelfMidStep(std::shared_ptr<Job>* self, int& after) {
    co_await Wait::NextFrame();
    (*self)->Kill();
    // Kill does not cut the running code short; the sequence goes on to its next co_await and is
    // not resumed from there.
    ++after;
    co_await Wait::NextFrame();
    ++after; // never reached
}

TEST(Job, KilledFromInsideItsOwnStepFinishesThatStep) {
    HeadlessWorld world;
    int after = 0;
    std::shared_ptr<Job> job;
    // The sequence gets the address of job before job is assigned. That works because its first
    // step waits for a frame, and by then Make has returned.
    job = Job::Make(KillSelfMidStep(&job, after));
    std::optional<bool> result;
    job->onComplete = [&](bool killed) { result = killed; };
    world.Step(5);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(result, true);
}

TEST(Job, RunsOnTheSharedHostWhileItsStarterIsInactiveAndAfterTheHandleIsDropped) {
    HeadlessWorld world;
    world.runtime().SetScenes({{0, "A", ""}, {1, "B", ""}});
    world.runtime().SetSceneLoader([](engine::Runtime&, const engine::SceneInfo&) { return true; });
    engine::GameObject* starter = world.Create("Starter");
    int steps = 0;
    bool done = false;
    {
        // With false the job does not start by itself, so the callback is in place before Start.
        auto job = Job::Make(CountFrames(steps, 4), false);
        job->onComplete = [&](bool) { done = true; };
        job->Start();
    } // the starter keeps no pointer: the running job holds itself
    starter->SetActive(false);
    // Loading another scene while the starter is inactive shows that the job depends on neither.
    ASSERT_TRUE(world.runtime().LoadScene(1)); // the host survives the load
    world.Step(10);
    EXPECT_EQ(steps, 4);
    EXPECT_TRUE(done);
    ASSERT_NE(CoroutineManager::instance(), nullptr);
    EXPECT_EQ(CoroutineManager::instance()->gameObject().name(), "CoroutineManager");
}

// A host already placed in the scene is used as it is; the root count of 1 shows that no second
// object was made.
TEST(CoroutineManager, FindsAnExistingHostBeforeMakingOne) {
    HeadlessWorld world;
    auto* placed = world.Create("Placed")->AddComponent<CoroutineManager>();
    EXPECT_EQ(CoroutineManager::instance(), placed);
    EXPECT_EQ(world.runtime().RootCount(), 1u);
}

} // namespace
