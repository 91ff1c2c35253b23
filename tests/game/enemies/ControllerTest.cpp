// The state machine, the controller's sequence builders, its damage memory and the grunt's states.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EnemyTestWorld.h"
#include "enemies/GruntAI.h"
#include "enemies/GruntAIController.h"

namespace {

using enemies_test::EnemyTestWorld;

// Records every hook and starts one long job in each state it enters.
class ProbeController : public GeneralAIController {
public:
    // A second state to switch to, so that leaving idle can be told apart from entering it again.
    State busyState{"busy"};
    std::vector<std::string> log;
    // Shared pointers keep the jobs readable after their state has dropped them from its own list.
    std::vector<std::shared_ptr<Job>> started;
    int actionsRun = 0;
    // Read when a state is entered, so a change affects the states entered later and not the jobs
    // already waiting.
    float jobWait = 2; // seconds before each started job's action

protected:
    void EnterState(State*& entered) override {
        log.push_back("enter " + entered->name);
        // The job ends up in the list of the state being entered, which is why the tests can count
        // it in idleState.jobs.
        started.push_back(StartJob(WaitThenDo(jobWait, [this] { ++actionsRun; })));
        GeneralAIController::EnterState(entered);
    }
    void ExitState(State*& exited) override {
        // There may be no state to leave, so the name is read only behind the check. The base
        // class gets the call either way.
        if (exited) log.push_back("exit " + exited->name);
        GeneralAIController::ExitState(exited);
    }
};

TEST(SimpleFSMTest, ReenteringAStateKillsItsJobsAndStartsNewOnes) {
    EnemyTestWorld t;
    auto* fsm = t.world.Create("Enemy")->AddComponent<ProbeController>();
    t.world.Step();
    ASSERT_EQ(fsm->state(), &fsm->idleState);
    bool killedFlag = false;
    std::shared_ptr<Job> first = fsm->started.back();
    first->onComplete = [&](bool killed) { killedFlag = killed; };
    t.world.Step(3);

    // Drops the entries from startup, leaving only what re-entering idle writes.
    fsm->log.clear();
    fsm->SetState(&fsm->idleState);
    EXPECT_EQ(fsm->log, (std::vector<std::string>{"exit idle", "enter idle"}));
    EXPECT_FALSE(first->running);
    // One job and not two: the old one was removed before the new one was added.
    ASSERT_EQ(fsm->idleState.jobs.size(), 1u);
    EXPECT_TRUE(fsm->idleState.jobs[0]->running);

    // The busy state's own job now waits far longer than the 2.5 seconds run below, so an action
    // counted there could only come from one of the killed idle jobs, whose waits were 2 seconds.
    fsm->jobWait = 60;
    fsm->SetState(&fsm->busyState);
    EXPECT_TRUE(fsm->idleState.jobs.empty());
    EXPECT_EQ(fsm->stateName, "busy");
    // The killed jobs' waits run out without their actions; the listener hears the job was killed.
    t.world.Advance(2.5);
    EXPECT_TRUE(killedFlag);
    EXPECT_EQ(fsm->actionsRun, 0);
}

TEST(GeneralAIControllerTest, WaitThenDoRoundsWaitsOfASecondOrMore) {
    struct Case {
        float wait;
        double expected;
    };
    // Halves go to the even number: 1.5 becomes 2, 2.5 also becomes 2, and 3.5 becomes 4. The wait
    // of 0.5 is under a second and stays as it is.
    for (const Case c : {Case{0.5f, 0.5}, Case{1.5f, 2.0}, Case{2.5f, 2.0}, Case{3.5f, 4.0}}) {
        EnemyTestWorld t;
        auto* fsm = t.world.Create("Enemy")->AddComponent<ProbeController>();
        t.world.Step();
        bool ran = false;
        fsm->StartJob(fsm->WaitThenDo(c.wait, [&] { ran = true; }));
        // On timeout this is -1, which fails the comparison below, so no separate check of the
        // flag is needed.
        const double elapsed = t.StepUntil([&] { return ran; }, 6);
        // The job's own first frame plus the wait, within a frame.
        EXPECT_NEAR(elapsed, c.expected + 1.0 / 60, 1.5 / 60) << "wait " << c.wait;
    }
}

TEST(GeneralAIControllerTest, LoopAndDoWithAFalseConditionRunsOnlyTheFinalAction) {
    EnemyTestWorld t;
    auto* fsm = t.world.Create("Enemy")->AddComponent<ProbeController>();
    t.world.Step();
    int loops = 0, finals = 0;
    fsm->StartJob(fsm->LoopAndDo([] { return false; }, [] { return 0.5f; }, [] { return 0.1f; },
                                 [&] { ++loops; }, [&] { ++finals; }));
    const double elapsed = t.StepUntil([&] { return finals > 0; }, 3);
    // About 0.533 seconds, give or take 0.025: the half second passed in plus two frames.
    EXPECT_NEAR(elapsed, 0.5 + 2.0 / 60, 1.5 / 60);
    // A further second shows that the final action does not repeat and that the loop action
    // doesn't start late.
    t.world.Advance(1);
    EXPECT_EQ(finals, 1);
    EXPECT_EQ(loops, 0);
}

TEST(GeneralAIControllerTest, DamageMemoryDecaysAndNeverGoesNegative) {
    EnemyTestWorld t;
    auto* fsm = t.world.Create("Enemy")->AddComponent<ProbeController>();
    t.world.Step();
    fsm->Damage(nullptr, 1.0f);
    EXPECT_FLOAT_EQ(fsm->recentDamage, 1.0f);
    EXPECT_NEAR(fsm->lastDamageTime, EnemyTestWorld::Now(), 1e-4);
    t.world.Advance(2.5);
    // Half a point lost in 2.5 seconds is a steady 0.2 per second.
    EXPECT_NEAR(fsm->recentDamage, 0.5f, 0.02f);
    t.world.Advance(5);
    // At that rate five more seconds would take off another 1.0 and leave -0.5, so an exact zero
    // shows the floor at work.
    EXPECT_EQ(fsm->recentDamage, 0.0f);
}

TEST(GeneralAIControllerTest, DeadStateKillsTheJobsOfTheStateLeft) {
    EnemyTestWorld t;
    auto* fsm = t.world.Create("Enemy")->AddComponent<ProbeController>();
    t.world.Step();
    std::shared_ptr<Job> idleJob = fsm->started.back();
    fsm->Die();
    t.world.Step(2);
    EXPECT_EQ(fsm->state(), &fsm->deadState);
    EXPECT_FALSE(idleJob->running);
    // Tells a killed job from a finished one, since running is false for both. Its 2-second wait
    // can't have ended in these few frames.
    EXPECT_TRUE(idleJob->jobWasKilled);
}

// A grunt built from bare components instead of the shipped template, with no player and no floor,
// so navigation walks are blocked where they start. The step in the constructor already takes it
// from idle to wander.
struct GruntFixture {
    EnemyTestWorld t;
    GruntAI* body = nullptr;
    GruntAIController* controller = nullptr;
    GruntFixture() {
        engine::GameObject* obj = t.world.Create("Grunt");
        body = obj->AddComponent<GruntAI>();
        controller = obj->AddComponent<GruntAIController>();
        t.world.Step();
    }
};

TEST(GruntAIControllerTest, IdleTurnsIntoWanderWithOneRoamingAndOneSearchJob) {
    GruntFixture g;
    EXPECT_EQ(g.controller->state(), &g.controller->wanderState);
    EXPECT_EQ(g.controller->wanderState.jobs.size(), 2u);
    EXPECT_TRUE(g.controller->idleState.jobs.empty());
    EXPECT_FALSE(g.body->aimAtTarget);
}

TEST(GruntAIControllerTest, FleesOnTwoDamageAndReturnsFourSecondsAfterTheLastHit) {
    GruntFixture g;
    g.controller->Damage(nullptr, 2.0f);
    // Checked without a step in between: the switch to fleeing happens inside the Damage call.
    ASSERT_EQ(g.controller->state(), &g.controller->fleeState);
    EXPECT_TRUE(g.body->aimAtTarget);
    g.t.world.Advance(2.0);
    // A second hit restarts the retreat and the 4-second count.
    g.controller->Damage(nullptr, 2.0f);
    const double hit = EnemyTestWorld::Now();
    g.t.world.Advance(3.9);
    // By now 5.9 seconds have passed since the first hit, beyond even the 5.55 allowed below, so
    // still fleeing proves that the second hit restarted the count.
    EXPECT_EQ(g.controller->state(), &g.controller->fleeState);
    const double back = g.t.StepUntil([&] { return g.controller->state() == &g.controller->wanderState; }, 3);
    ASSERT_GE(back, 0);
    // Measured from the second hit, because the value from StepUntil leaves out the 3.9 seconds
    // already run.
    const double sinceHit = EnemyTestWorld::Now() - hit;
    EXPECT_GE(sinceHit, 4.0);
    EXPECT_LE(sinceHit, 4.0 + 1.5 + 3.0 / 60);
}

TEST(GruntAIControllerTest, SmallHitsBelowTheThresholdDoNotScare) {
    GruntFixture g;
    // Half the damage that triggers the retreat above.
    g.controller->Damage(nullptr, 1.0f);
    EXPECT_EQ(g.controller->state(), &g.controller->wanderState);
}

} // namespace
