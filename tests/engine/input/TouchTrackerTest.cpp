/*
 * Feeds a TouchTracker whole frames of finger events and checks the touch list each frame yields.
 * The tests go through Frame, which puts the events between BeginFrame and EndFrame; EndFrame
 * fills the list. One tracker lives through a test, because a touch's phase depends on what
 * earlier frames left in it. A lambda that does nothing stands for a frame without input, which is
 * how Stationary, delayed phases and the removal of finished touches are observed.
 */
#include <vector>

#include <gtest/gtest.h>

#include "input/TouchTracker.h"

using engine::Touch;
using engine::TouchPhase;
using engine::TouchTracker;
using engine::Vec2;

namespace {

// One frame: events between polls, then the list the game sees.
template <typename F> std::vector<Touch> Frame(TouchTracker& t, F&& events) {
    std::vector<Touch> out;
    t.BeginFrame();
    events(t);
    t.EndFrame(out);
    return out;
}

TEST(TouchTracker, PhasesFollowTheFingerOneFrameEach) {
    TouchTracker t;
    auto f1 = Frame(t, [](TouchTracker& t) { t.Down(3, {100, 50}); });
    // ASSERT rather than EXPECT: it leaves the test before f1[0] could index an empty vector.
    ASSERT_EQ(f1.size(), 1u);
    EXPECT_EQ(f1[0].phase, TouchPhase::Began);
    EXPECT_EQ(f1[0].fingerId, 3);
    EXPECT_EQ(f1[0].deltaPosition, Vec2(0));

    auto f2 = Frame(t, [](TouchTracker& t) { t.Move(3, {110, 40}); });
    ASSERT_EQ(f2.size(), 1u);
    EXPECT_EQ(f2[0].phase, TouchPhase::Moved);
    EXPECT_EQ(f2[0].position, Vec2(110, 40));
    EXPECT_EQ(f2[0].deltaPosition, Vec2(10, -10));

    auto f3 = Frame(t, [](TouchTracker&) {});
    EXPECT_EQ(f3[0].phase, TouchPhase::Stationary);

    auto f4 = Frame(t, [](TouchTracker& t) { t.Up(3, {110, 40}); });
    EXPECT_EQ(f4[0].phase, TouchPhase::Ended);

    // Ended is reported for one frame only, after which the touch is gone.
    EXPECT_TRUE(Frame(t, [](TouchTracker&) {}).empty());
}

TEST(TouchTracker, TapBetweenTwoPollsIsSeenOnTwoFrames) {
    TouchTracker t;
    auto f1 = Frame(t, [](TouchTracker& t) {
        t.Down(1, {10, 10});
        t.Up(1, {10, 10});
    });
    ASSERT_EQ(f1.size(), 1u);
    EXPECT_EQ(f1[0].phase, TouchPhase::Began);
    // The Up arrived during the first frame but is held back, so this frame without events reports
    // it. Showing just the latest phase would lose the Began.
    auto f2 = Frame(t, [](TouchTracker&) {});
    ASSERT_EQ(f2.size(), 1u);
    EXPECT_EQ(f2[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(Frame(t, [](TouchTracker&) {}).empty());
}

TEST(TouchTracker, SameIdLandingAgainWhileLiftingWaitsForTheNextFrame) {
    TouchTracker t;
    Frame(t, [](TouchTracker& t) { t.Down(1, {10, 10}); });
    auto f2 = Frame(t, [](TouchTracker& t) {
        t.Up(1, {10, 10});
        t.Down(1, {300, 20});
    });
    // One id gets one entry per frame, so the lift is shown now and the landing at (300, 20) is
    // kept for the next frame.
    ASSERT_EQ(f2.size(), 1u);
    EXPECT_EQ(f2[0].phase, TouchPhase::Ended);
    auto f3 = Frame(t, [](TouchTracker&) {});
    ASSERT_EQ(f3.size(), 1u);
    EXPECT_EQ(f3[0].phase, TouchPhase::Began);
    EXPECT_EQ(f3[0].position, Vec2(300, 20));
}

TEST(TouchTracker, CancelEndsWithCanceledAndKeepsOthersInLandingOrder) {
    TouchTracker t;
    Frame(t, [](TouchTracker& t) {
        t.Down(7, {1, 1});
        t.Down(2, {2, 2});
    });
    auto f2 = Frame(t, [](TouchTracker& t) { t.Cancel(7); });
    ASSERT_EQ(f2.size(), 2u);
    // Id 7 landed before id 2 and stays first, so the list is not sorted by id.
    EXPECT_EQ(f2[0].fingerId, 7);
    EXPECT_EQ(f2[0].phase, TouchPhase::Canceled);
    EXPECT_EQ(f2[1].fingerId, 2);
    EXPECT_EQ(f2[1].phase, TouchPhase::Stationary);
    auto f3 = Frame(t, [](TouchTracker&) {});
    ASSERT_EQ(f3.size(), 1u);
    EXPECT_EQ(f3[0].fingerId, 2);
}

} // namespace
