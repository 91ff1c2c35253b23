/*
 * Checks the coroutines that components run as sequences: when waits resume, how nested and
 * guarded sequences hand control back, what stops them, and that their frames are reused. The
 * small coroutines log or count around their suspension points, and the tests step a HeadlessWorld
 * frame by frame and compare. Code before the first suspension runs inside StartSequence, so
 * counts and logs already hold an entry before any step.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/FramePool.h"
#include "core/Runtime.h"
#include "support/HeadlessWorld.h"

using engine::Component;
using engine::GameObject;
using engine::Sequence;
using engine::SequenceHandle;
using engine::Wait;
using engine::WaitUntil;
using testing::ElementsAre;
using testing_support::HeadlessWorld;

namespace {

class Host : public Component {};

Sequence WaitSeconds(float s, std::vector<double>& at) {
    co_await Wait::Seconds(s);
    at.push_back(engine::Time::time());
}

TEST(Sequences, SecondsWaitResumesAtTheFirstFrameReachingItsTime) {
    struct Case {
        float frame, wait;
        // The test steps one frame fewer and expects nothing, then one more and expects the
        // resume, which pins the exact frame.
        int frames; // frames after the start at which it resumes
    };
    // With 0.02 s frames a 0.05 s wait has reached 0.04 after two, so it resumes on the third. A
    // zero wait still costs one frame, and rounding in the summed sixtieths must not push the
    // second case to frame 31.
    for (Case c : {Case{0.1f, 0.3f, 3}, Case{1.0f / 60, 0.5f, 30}, Case{0.25f, 0.0f, 1}, Case{0.02f, 0.05f, 3}}) {
        HeadlessWorld world(c.frame);
        std::vector<double> at;
        world.Create()->AddComponent<Host>()->StartSequence(WaitSeconds(c.wait, at));
        world.Step(c.frames - 1);
        EXPECT_TRUE(at.empty()) << c.frame << " " << c.wait;
        world.Step();
        ASSERT_EQ(at.size(), 1u) << c.frame << " " << c.wait;
    }
}

Sequence Inner(std::vector<std::string>& log) {
    log.push_back("inner start");
    co_await Wait::NextFrame();
    log.push_back("inner end");
}

Sequence Outer(std::vector<std::string>& log) {
    log.push_back("outer start");
    // The inner sequence starts at once, up to its own first wait, and when it ends the outer one
    // goes on in the same frame, with no frame lost between them.
    co_await Inner(log);
    log.push_back("outer after inner");
    co_await Wait::NextFrame();
    log.push_back("outer end");
}

TEST(Sequences, NestedSequenceRunsAsAStepOfItsParent) {
    std::vector<std::string> log; // outlives the world: teardown hooks still write to it
    HeadlessWorld world;
    SequenceHandle h = world.Create()->AddComponent<Host>()->StartSequence(Outer(log));
    EXPECT_THAT(log, ElementsAre("outer start", "inner start"));
    world.Step();
    EXPECT_THAT(log, ElementsAre("outer start", "inner start", "inner end", "outer after inner"));
    EXPECT_TRUE(h.IsRunning());
    world.Step();
    EXPECT_EQ(log.back(), "outer end");
    EXPECT_FALSE(h.IsRunning());
}

// Counts before it waits, so after n steps ticks is n + 1.
Sequence Forever(int& ticks) {
    for (;;) {
        ++ticks;
        co_await Wait::NextFrame();
    }
}

TEST(Sequences, StopWhenTheHostIsDeactivatedOrDestroyedButNotWhenDisabled) {
    HeadlessWorld world;
    int a = 0, b = 0, c = 0;
    GameObject* o1 = world.Create();
    GameObject* o2 = world.Create();
    auto* disabled = world.Create()->AddComponent<Host>();
    SequenceHandle h1 = o1->AddComponent<Host>()->StartSequence(Forever(a));
    SequenceHandle h2 = o2->AddComponent<Host>()->StartSequence(Forever(b));
    SequenceHandle h3 = disabled->StartSequence(Forever(c));
    world.Step(2);
    o1->SetActive(false);
    engine::Runtime::Destroy(o2);
    disabled->SetEnabled(false);
    world.Step(3);
    EXPECT_FALSE(h1.IsRunning());
    EXPECT_FALSE(h2.IsRunning());
    EXPECT_TRUE(h3.IsRunning());
    // One tick at the start and two from the steps; the three steps after deactivation add none.
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 3);
    // Disabling the component does not stop its sequence: 1 + 2 + 3 ticks.
    EXPECT_EQ(c, 6);
    o1->SetActive(true); // stopped sequences do not come back
    world.Step();
    EXPECT_EQ(a, 3);
}

Sequence DeactivateOwnHost(GameObject* host, int& after) {
    co_await Wait::NextFrame();
    host->SetActive(false); // stops this very sequence once it suspends
    ++after;
    co_await Wait::NextFrame();
    ++after;
}

TEST(Sequences, SequenceStoppingItselfFinishesItsStep) {
    HeadlessWorld world;
    int after = 0;
    GameObject* o = world.Create();
    o->AddComponent<Host>()->StartSequence(DeactivateOwnHost(o, after));
    world.Step(3);
    // The increment after SetActive still ran, since a coroutine is not cut off between
    // suspensions; the second one, a frame later, never came.
    EXPECT_EQ(after, 1);
}

Sequence UntilFlag(const bool& flag, int& done) {
    // The condition reads the caller's variable by reference, so that variable has to live as long
    // as the wait.
    co_await WaitUntil([&flag] { return flag; });
    ++done;
}

Sequence WaitForOther(SequenceHandle other, int& done) {
    co_await other;
    ++done;
}

TEST(Sequences, ConditionAndOtherSequenceWaits) {
    HeadlessWorld world;
    bool flag = false;
    int untilDone = 0, otherDone = 0;
    auto* host = world.Create()->AddComponent<Host>();
    SequenceHandle first = host->StartSequence(UntilFlag(flag, untilDone));
    host->StartSequence(WaitForOther(first, otherDone));
    world.Step(3);
    EXPECT_EQ(untilDone + otherDone, 0);
    flag = true;
    world.Step();
    EXPECT_EQ(untilDone, 1);
    // Gives the waiting sequence one more frame to notice that the first has ended.
    world.Step();
    EXPECT_EQ(otherDone, 1);
}

// Takes over the inner sequence and passes the flag by address, so a change the caller makes later
// is seen. The awaited result tells a normal end from an abandoned one.
Sequence Guard(Sequence inner, const bool& keepRunning, std::vector<std::string>& log) {
    const bool finished = co_await engine::Guarded(std::move(inner), &keepRunning);
    log.push_back(finished ? "finished" : "abandoned");
}

TEST(Sequences, GuardAbandonsTheInnerSequenceAtItsNextResume) {
    for (bool kill : {false, true}) {
        std::vector<std::string> log; // outlives the world: teardown hooks still write to it
        HeadlessWorld world;
        bool keep = true;
        world.Create()->AddComponent<Host>()->StartSequence(Guard(Outer(log), keep, log));
        // Cleared after the start, so the two start lines are already logged; the next resume
        // gives "abandoned" in place of "inner end".
        if (kill) keep = false;
        world.Step(3);
        if (kill) EXPECT_THAT(log, ElementsAre("outer start", "inner start", "abandoned"));
        else EXPECT_EQ(log.back(), "finished");
    }
}

Sequence Loop(float seconds, int& resumes) {
    for (;;) {
        co_await Wait::Seconds(seconds);
        ++resumes;
    }
}

TEST(Sequences, FramesComeFromThePoolOnceWarm) {
    HeadlessWorld world;
    auto* host = world.Create()->AddComponent<Host>();
    int resumes = 0;
    for (int i = 0; i < 64; ++i) host->StartSequence(Loop(0.05f, resumes));
    // Hands the first 64 coroutine frames back, so the second batch, of the same coroutine and
    // size, can be served without a new system allocation.
    host->StopAllSequences();
    const size_t before = engine::FramePool::SystemAllocations();
    for (int i = 0; i < 64; ++i) host->StartSequence(Loop(0.05f, resumes));
    world.Step(30);
    EXPECT_EQ(engine::FramePool::SystemAllocations(), before);
    // More than five resumes per loop on average, so the allocation count was held over real
    // waiting and not just over the starts.
    EXPECT_GT(resumes, 64 * 5);
}

} // namespace
