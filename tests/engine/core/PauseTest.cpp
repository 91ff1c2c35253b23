/*
 * Checks that pausing the runtime freezes game time, physics, ordinary components and their
 * sequences, while unscaled time and components that run while paused go on. Two recorders share
 * one log, and a sequence notes the unscaled time at which its wait ends.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Runtime.h"
#include "core/Time.h"
#include "engine/core/Recorder.h"
#include "support/HeadlessWorld.h"

namespace {

using testing_support::HeadlessWorld;
using testing_support::Recorder;

// A recorder that keeps running while the runtime is paused (an interface element).
class InterfaceRecorder : public Recorder {
public:
    using Recorder::Recorder;
    bool RunsWhilePaused() const override { return true; }
};

engine::Sequence Mark(std::vector<double>& at, float wait) {
    co_await engine::Wait::Seconds(wait);
    at.push_back(engine::Time::unscaledTime());
}

TEST(Pause, GameTimePhysicsAndSequencesStandStillWhileInterfaceTimeRunsOn) {
    HeadlessWorld w(0.02f);
    std::vector<std::string> log;
    auto* game = w.Create("Game")->AddComponent<Recorder>(log, "game");
    auto* menu = w.Create("Menu")->AddComponent<InterfaceRecorder>(log, "menu");
    // Keeps creation and enabling hooks out of the log, leaving frame and physics hooks.
    game->framesOnly = menu->framesOnly = true;
    std::vector<double> resumed;
    game->StartSequence(Mark(resumed, 0.1f));
    w.Step(2);
    const double gameTime = engine::Time::time();
    log.clear();

    w.runtime().SetPaused(true);
    w.Step(20); // 0.4 s of pause
    EXPECT_DOUBLE_EQ(engine::Time::time(), gameTime);
    EXPECT_EQ(engine::Time::deltaTime(), 0.0f);
    EXPECT_NEAR(engine::Time::unscaledTime(), gameTime + 0.4, 1e-9);
    EXPECT_TRUE(resumed.empty());
    // Only the interface ran: no physics steps, no game frames.
    for (const std::string& line : log) EXPECT_EQ(line.rfind("menu.", 0), 0u) << line;
    // Without this the loop above would also pass on an empty log.
    EXPECT_FALSE(log.empty());

    w.runtime().SetPaused(false);
    w.Step(4); // the wait had 0.06 s left
    ASSERT_EQ(resumed.size(), 1u);
    // The wait is due on the third frame after the pause; the fourth just moves game time on to
    // 0.08.
    EXPECT_NEAR(resumed[0], gameTime + 0.4 + 0.06, 1e-6);
    EXPECT_NEAR(engine::Time::time(), gameTime + 0.08, 1e-9);
}

} // namespace
