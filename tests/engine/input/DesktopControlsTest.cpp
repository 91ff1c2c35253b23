// Mouse and keys reach the touch list as the twin sticks read it: a finger that lands on the left
// half of the screen is the movement stick, on the right half the aim stick, and the stick value is
// the drag from the landing point.
#include <memory>

#include <gtest/gtest.h>

#include "input/DesktopControls.h"
#include "input/Input.h"
#include "input/InputSystem.h"
#include "input/ScriptedInputSource.h"
#include "support/HeadlessWorld.h"

using namespace engine;

namespace {

constexpr Vec2 kScreen{1600.0f, 900.0f};

// Feeds scripted mouse and key events through a real InputSystem and reads the results from the
// static Input functions. Events are queued on script and show up in Input after the next world
// step.
class DesktopControlsTest : public ::testing::Test {
protected:
    DesktopControlsTest() {
        auto src = std::make_unique<ScriptedInputSource>();
        // Taken before the move: InputSystem owns the source from then on, and this pointer is
        // good for as long as input lives.
        script = src.get();
        input = std::make_unique<InputSystem>(std::move(src));
        world.runtime().AddSystem(input.get());
        script->SetScreenSize(kScreen);
        world.Step();
    }
    // Members are destroyed in reverse order, input before world, so the runtime has to let go of
    // the system first.
    ~DesktopControlsTest() override { world.runtime().RemoveSystem(input.get()); }

    // Gives null when the finger is not in the list. The result points at an entry of the current
    // frame, so use it before stepping again.
    const Touch* Find(int32_t id) {
        for (const Touch& t : Input::touches())
            if (t.fingerId == id) return &t;
        return nullptr;
    }

    testing_support::HeadlessWorld world;
    ScriptedInputSource* script = nullptr;
    std::unique_ptr<InputSystem> input;
};

struct StickCase {
    const char* name;
    KeyCode key;
    int32_t finger;
    bool rightHalf;
    // Unit vector with y pointing up, so it can be compared with the normalized drag by a dot
    // product.
    Vec2 dragDirection;
};

TEST_F(DesktopControlsTest, KeysLandOnTheirStickHalfThenDrag) {
    const StickCase cases[] = {
        {"W", KeyCode::W, DesktopControls::kMoveFinger, false, {0, 1}},
        {"A", KeyCode::A, DesktopControls::kMoveFinger, false, {-1, 0}},
        {"S", KeyCode::S, DesktopControls::kMoveFinger, false, {0, -1}},
        {"D", KeyCode::D, DesktopControls::kMoveFinger, false, {1, 0}},
        {"Up", KeyCode::UpArrow, DesktopControls::kAimFinger, true, {0, 1}},
        {"Right", KeyCode::RightArrow, DesktopControls::kAimFinger, true, {1, 0}},
        {"Left", KeyCode::LeftArrow, DesktopControls::kAimFinger, true, {-1, 0}},
    };
    // The cases share one world, so each has to run through to an empty touch list before the next
    // key goes down.
    for (const StickCase& c : cases) {
        SCOPED_TRACE(c.name);
        script->KeyDown(c.key);
        world.Step();
        ASSERT_EQ(Input::touchCount(), 1);
        // Copied, because the landing point is still needed after later steps have changed the
        // list.
        Touch landed = Input::GetTouch(0);
        EXPECT_EQ(landed.fingerId, c.finger);
        EXPECT_EQ(landed.phase, TouchPhase::Began);
        EXPECT_EQ(landed.position.x / kScreen.x >= 0.5f, c.rightHalf);

        // No new key event here: the press lands on one frame and moves on the next, which gives
        // the stick a landing point to measure the drag from.
        world.Step();
        Touch dragged = Input::GetTouch(0);
        EXPECT_EQ(dragged.phase, TouchPhase::Moved);
        Vec2 drag = dragged.position - landed.position;
        // Rules out a drag too short for its direction to mean much, and a zero one that cannot be
        // normalized.
        EXPECT_GT(glm::length(drag), 10.0f);
        EXPECT_NEAR(glm::dot(glm::normalize(drag), c.dragDirection), 1.0f, 1e-5f);

        // The key is still held but the finger has reached its place, so it reports no further
        // movement.
        world.Step();
        EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

        script->KeyUp(c.key);
        world.Step();
        EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
        world.Step();
        EXPECT_EQ(Input::touchCount(), 0);
    }
}

TEST_F(DesktopControlsTest, DiagonalKeysDragDiagonallyAndBothSticksWorkTogether) {
    script->KeyDown(KeyCode::W);
    script->KeyDown(KeyCode::D);
    script->KeyDown(KeyCode::DownArrow);
    // Both fingers land on the first frame and drag on the second.
    world.Step(2);
    ASSERT_EQ(Input::touchCount(), 2);
    const Touch* move = Find(DesktopControls::kMoveFinger);
    const Touch* aim = Find(DesktopControls::kAimFinger);
    ASSERT_TRUE(move && aim);
    // The landing frame was not looked at, so the start point is rebuilt from the default base, a
    // fraction of the screen, times its size.
    Vec2 moveDrag = move->position - DesktopControls().moveBase * kScreen;
    // W and D pull equally, so the x and y parts of the drag must match.
    EXPECT_NEAR(moveDrag.x, moveDrag.y, 1e-3f);
    EXPECT_GT(moveDrag.x, 0.0f);
    EXPECT_LT(aim->position.y, DesktopControls().aimBase.y * kScreen.y);
}

TEST_F(DesktopControlsTest, RightDragAimsFromTheRightHalfWhereverThePointerStarts) {
    script->MouseMove({100, 400}); // left half of the screen
    script->MouseButtonDown(kMouseRight);
    world.Step();
    ASSERT_EQ(Input::touchCount(), 1);
    Touch landed = Input::GetTouch(0);
    EXPECT_EQ(landed.fingerId, DesktopControls::kAimFinger);
    // The pointer is at 100 of 1600 pixels, yet the finger must land at 800 or beyond to count as
    // the aim stick.
    EXPECT_GE(landed.position.x / kScreen.x, 0.5f);

    script->MouseMove({160, 380});
    world.Step();
    Touch dragged = Input::GetTouch(0);
    EXPECT_EQ(dragged.phase, TouchPhase::Moved);
    // The pointer went from (100, 400) to (160, 380), and the finger repeats that movement pixel
    // for pixel from its own landing point.
    EXPECT_EQ(dragged.position - landed.position, Vec2(60, -20));

    script->MouseButtonUp(kMouseRight);
    world.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(DesktopControlsTest, LeftMouseIsOneFingerAtThePointerAndAQuickClickStillLands) {
    script->MouseMove({1200, 300});
    script->MouseButtonDown(kMouseLeft);
    world.Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(1200, 300));
    EXPECT_TRUE(Input::GetMouseButtonDown(kMouseLeft));

    script->MouseMove({1250, 320});
    world.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(50, 20));
    script->MouseButtonUp(kMouseLeft);
    world.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    world.Step();

    // Pressed and released between two polls.
    script->MouseButtonDown(kMouseLeft);
    // Both events reach the same poll. The touch is spread over two frames, Began and then Ended,
    // so code that watches phases sees the click.
    script->MouseButtonUp(kMouseLeft);
    world.Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    world.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(DesktopControlsTest, KeyFlagsLastOneFrameAndAQuickPressIsNotLost) {
    script->KeyDown(KeyCode::R);
    world.Step();
    EXPECT_TRUE(Input::GetKey(KeyCode::R));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::R));
    world.Step();
    EXPECT_TRUE(Input::GetKey(KeyCode::R));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::R));
    script->KeyUp(KeyCode::R);
    world.Step();
    EXPECT_FALSE(Input::GetKey(KeyCode::R));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::R));

    script->KeyDown(KeyCode::Escape);
    script->KeyUp(KeyCode::Escape);
    world.Step();
    // Unlike the quick click, a quick key press is not spread out: both edges show in the same
    // frame, while GetKey already reports the key as up.
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
}

TEST_F(DesktopControlsTest, FocusLossCancelsHeldSticks) {
    script->KeyDown(KeyCode::W);
    world.Step(2);
    // The script sends no KeyUp for W, so the release comes from this call alone.
    input->state().ReleaseAll(); // what the SDL source does when the window loses focus
    world.Step();
    ASSERT_EQ(Input::touchCount(), 1);
    // Canceled and not Ended, which lets a reader tell an interrupted touch from a lifted finger.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    world.Step();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
}

} // namespace
