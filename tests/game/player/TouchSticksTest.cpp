/*
 * Feeds touches and pad axes to InputManager and checks which stick a finger takes, the direction
 * it yields and how the knobs and options behave. A PlayerWorld comes first, then a Sticks canvas
 * in it; touches go to the manager instance, while the resulting move and attack values are read
 * back through static functions. Those statics and the options are shared by the whole program,
 * and a new PlayerWorld resets them for each case.
 */
#include <gtest/gtest.h>

#include "core/Time.h"
#include "input/Touch.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "game/player/PlayerWorld.h"

using engine::Touch;
using engine::TouchPhase;
using engine::Vec2;
using playertest::PlayerWorld;

namespace {

// The controls canvas in miniature: references for a 1280 x 720 canvas and the two sticks.
struct Sticks {
    explicit Sticks(PlayerWorld& w) {
        engine::GameObject* root = w.world.Create("Sticks");
        // Every reference is a child placed in canvas units, so 1 unit here is 1 pixel of the 1280
        // x 720 screen.
        auto make = [&](const char* name, engine::Vec3 at) {
            engine::GameObject* o = w.world.Create(name, root);
            o->transform().SetLocalPosition(at);
            return engine::Handle<engine::GameObject>(o);
        };
        manager = root->AddComponent<InputManager>();
        manager->canvasOrigin = make("CanvasOrigin", {0, 0, 0});
        manager->canvasRight = make("CanvasRight", {1280, 0, 0});
        manager->canvasTop = make("CanvasTop", {0, 720, 0});
        manager->leftOrigin = make("LeftOrigin", {190, 170, 0});
        manager->leftThumb = make("LeftThumb", {190, 170, 0});
        manager->rightOrigin = make("RightOrigin", {1090, 170, 0});
        manager->rightThumb = make("RightThumb", {1090, 170, 0});
        // The handles were still empty when the component was added, so the object is switched off
        // and on once they are all set. The check that a lifted thumb returns to (1090, 170)
        // depends on it.
        root->SetActive(false);
        root->SetActive(true); // records the knobs' rest positions
    }
    // Takes the position as a fraction of the screen and passes on pixels: x = 0.2 becomes 256.
    // The name hides the engine's type inside this struct, which is why the type is written out in
    // full below.
    void Touch(int finger, TouchPhase phase, float x, float y) {
        manager->HandleTouch(engine::Touch{finger, Vec2(x * PlayerWorld::kScreenW, y * PlayerWorld::kScreenH), {}, phase});
    }
    InputManager* manager = nullptr;
};

TEST(TouchSticks, FingersTakeTheStickOfTheirHalf) {
    struct Case {
        const char* name;
        float x;
        int moveIndex, attackIndex;
    };
    // An index holds the id of the finger that owns the stick, or -1 when it is free. The finger
    // id 7 shows that the id itself is stored, not a count.
    const Case cases[] = {{"left half", 0.2f, 7, -1}, {"exact middle is the attack side", 0.5f, -1, 7}, {"right half", 0.9f, -1, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerWorld w;
        Sticks s(w);
        s.Touch(7, TouchPhase::Began, c.x, 0.5f);
        EXPECT_EQ(s.manager->moveIndex, c.moveIndex);
        EXPECT_EQ(s.manager->attackIndex, c.attackIndex);
        // Landing on the attack side already counts as holding, before any drag gives a direction.
        EXPECT_EQ(InputManager::holdingAttack, c.attackIndex == 7);
        // Landing without moving gives no value yet.
        EXPECT_EQ(InputManager::MoveInput(), Vec2(0.0f));
        EXPECT_EQ(InputManager::AttackInput(), Vec2(0.0f));
    }
}

TEST(TouchSticks, SecondFingerOnATakenHalfIsIgnored) {
    PlayerWorld w;
    Sticks s(w);
    s.Touch(1, TouchPhase::Began, 0.2f, 0.5f);
    s.Touch(2, TouchPhase::Began, 0.3f, 0.5f);
    EXPECT_EQ(s.manager->moveIndex, 1);
    EXPECT_EQ(s.manager->attackIndex, -1);
    // Only a landing can claim a stick. Finger 2 landed while the half was taken, so it stays
    // ignored after finger 1 lifts, even when it moves onto the free half.
    s.Touch(1, TouchPhase::Ended, 0.2f, 0.5f);
    s.Touch(2, TouchPhase::Moved, 0.8f, 0.5f);
    EXPECT_EQ(s.manager->moveIndex, -1);
    EXPECT_EQ(s.manager->attackIndex, -1);
    EXPECT_EQ(InputManager::MoveInput(), Vec2(0.0f));
}

TEST(TouchSticks, DragGivesGroundDirectionAndCancelEndsLikeLift) {
    // The system may cancel a touch instead of ending it; if that did not release the stick, the
    // character would go on firing.
    for (TouchPhase end : {TouchPhase::Ended, TouchPhase::Canceled}) {
        PlayerWorld w;
        Sticks s(w);
        s.Touch(3, TouchPhase::Began, 0.7f, 0.4f);
        s.Touch(3, TouchPhase::Moved, 0.8f, 0.4f); // to the right on screen: +x on the ground
        const Vec2 a = InputManager::AttackInput();
        EXPECT_GT(a.x, 0);
        EXPECT_NEAR(a.y, 0, 1e-3f);
        EXPECT_TRUE(InputManager::attackDragged);
        s.Touch(3, end, 0.8f, 0.4f);
        // Lifting clears the finger, the flags and the value at once. Only HoldingAttack() stays
        // true for a short while, so code that must stop immediately cannot rely on it.
        EXPECT_EQ(s.manager->attackIndex, -1);
        EXPECT_FALSE(InputManager::holdingAttack);
        EXPECT_FALSE(InputManager::attackDragged);
        EXPECT_EQ(InputManager::AttackInput(), Vec2(0.0f));
        EXPECT_TRUE(InputManager::HoldingAttack()); // the 0.25 s grace
        // 0.3 s is just past the grace of 0.25 s.
        w.world.Advance(0.3);
        EXPECT_FALSE(InputManager::HoldingAttack());
        EXPECT_EQ(s.manager->rightThumb->transform().localPosition(), engine::Vec3(1090, 170, 0));
    }
}

TEST(TouchSticks, FreezeZeroesValuesWhileTheDisplayFollows) {
    PlayerWorld w;
    Sticks s(w);
    s.Touch(1, TouchPhase::Began, 0.2f, 0.3f);
    s.Touch(1, TouchPhase::Moved, 0.2f, 0.5f);
    ASSERT_NE(InputManager::MoveInput(), Vec2(0.0f));
    // Freezing hides the value from readers but keeps the finger on its stick.
    InputManager::Freeze();
    EXPECT_EQ(InputManager::MoveInput(), Vec2(0.0f));
    s.Touch(1, TouchPhase::Moved, 0.25f, 0.5f);
    EXPECT_EQ(InputManager::MoveInput(), Vec2(0.0f));
    // The position is still tracked while frozen, as a fraction of the screen width.
    EXPECT_NEAR(InputManager::curMove.x, 0.25f, 1e-6f);
    InputManager::Unfreeze();
    // The finger never lifted, so its drag counts again without a new landing.
    EXPECT_NE(InputManager::MoveInput(), Vec2(0.0f));
}

TEST(TouchSticks, KnobStaysWithinReachWhileTheValueKeepsGrowing) {
    PlayerWorld w;
    Sticks s(w);
    // The radius is in canvas units and the distances below are in world units, so it has to be
    // scaled first.
    const float reach = InputManager::thumbUiRadius * s.manager->canvasWorldScale;
    s.Touch(1, TouchPhase::Began, 0.2f, 0.5f);
    // A drag of 0.04 of the width is about 51 pixels, which is short enough to keep the knob
    // inside its reach.
    s.Touch(1, TouchPhase::Moved, 0.24f, 0.5f);
    const float small = InputManager::MoveInput().x;
    const float near = glm::length(s.manager->leftThumb->transform().position() - s.manager->leftOrigin->transform().position());
    EXPECT_LT(near, reach);
    // 0.25 of the width is 320 pixels, 6.25 times the first drag. The knob stops at its reach, but
    // the value must still grow more than fourfold.
    s.Touch(1, TouchPhase::Moved, 0.45f, 0.5f);
    const float far = glm::length(s.manager->leftThumb->transform().position() - s.manager->leftOrigin->transform().position());
    EXPECT_NEAR(far, reach, 1e-3f);
    EXPECT_GT(InputManager::MoveInput().x, small * 4);
}

} // namespace

namespace {

TEST(TouchSticks, LeftHandedLayoutTradesTheHalves) {
    struct Case {
        const char* name;
        float x;
        bool leftHanded;
        bool takesMove;
    };
    // The layout swaps the halves but not the rule for the middle: x = 0.5 aims in both, so the
    // move half never includes its inner edge.
    const Case cases[] = {{"right-handed left half moves", 0.2f, false, true},
                          {"right-handed right half aims", 0.8f, false, false},
                          {"left-handed right half moves", 0.8f, true, true},
                          {"left-handed left half aims", 0.2f, true, false},
                          {"left-handed middle aims", 0.5f, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerWorld w;
        std::string error;
        // The option is set before the sticks are built, and the next PlayerWorld resets it, so
        // the cases do not affect each other.
        ASSERT_TRUE(GameOptions::Override("leftHanded", c.leftHanded ? "true" : "false", error));
        Sticks s(w);
        s.Touch(4, TouchPhase::Began, c.x, 0.5f);
        // The small drag to the right gives the chosen stick a positive x, while the other one
        // must stay at zero.
        s.Touch(4, TouchPhase::Moved, c.x + 0.05f, 0.5f);
        EXPECT_EQ(s.manager->moveIndex == 4, c.takesMove);
        EXPECT_EQ(s.manager->attackIndex == 4, !c.takesMove);
        EXPECT_EQ(InputManager::MoveInput().x > 0, c.takesMove);
        EXPECT_EQ(InputManager::AttackInput().x > 0, !c.takesMove);
        // The base is kept whole on the half the finger is on, whichever stick it is.
        const float baseX = s.manager->GetScreenPos(c.takesMove ? s.manager->leftOrigin.Get() : s.manager->rightOrigin.Get()).x;
        // Both sides use the same strict comparison, so for the middle case the base has to come
        // out at 0.5 or beyond.
        EXPECT_EQ(baseX < 0.5f, c.x < 0.5f);
    }
}

TEST(TouchSticks, FixedSticksMeasureFromTheFirstBase) {
    PlayerWorld w;
    std::string error;
    ASSERT_TRUE(GameOptions::Override("fixedSticks", "true", error));
    Sticks s(w);
    s.Touch(1, TouchPhase::Began, 0.25f, 0.4f);
    EXPECT_EQ(InputManager::MoveInput(), Vec2(0.0f)); // the first landing places the base
    const engine::Vec3 base = s.manager->leftOrigin->transform().localPosition();
    s.Touch(1, TouchPhase::Ended, 0.25f, 0.4f);
    EXPECT_TRUE(s.manager->leftOrigin->activeSelf()); // the base stays in view
    EXPECT_EQ(s.manager->leftOrigin->transform().localPosition(), base);
    // Landing to the right of the base moves right at once, and the base has not moved.
    s.Touch(2, TouchPhase::Began, 0.35f, 0.4f);
    // The finger has not moved since it landed: the value comes from the distance between its
    // landing at 0.35 and the base left at 0.25.
    EXPECT_GT(InputManager::MoveInput().x, 0);
    EXPECT_EQ(s.manager->leftOrigin->transform().localPosition(), base);

    // Floating sticks (the default) start from wherever the finger lands.
    GameOptions::ResetAll();
    // The finger placed under the fixed setting is lifted first, so that the next one can claim
    // the stick. It lands on the same spot that gave movement before, and now gives none.
    s.Touch(2, TouchPhase::Ended, 0.35f, 0.4f);
    s.Touch(3, TouchPhase::Began, 0.35f, 0.4f);
    EXPECT_EQ(InputManager::MoveInput(), Vec2(0.0f));
}

TEST(TouchSticks, SizeAndOpacityFollowTheOptions) {
    PlayerWorld w;
    Sticks s(w);
    // These parts are added after the sticks were enabled, so ApplyOptions has to pick up their
    // authored look when it runs.
    auto* image = s.manager->leftOrigin->AddComponent<engine::Image>();
    image->color.a = 0.5f;
    auto* rect = s.manager->leftOrigin->AddComponent<engine::RectTransform>();
    rect->SetSizeDelta({160, 160});
    std::string error;
    ASSERT_TRUE(GameOptions::Override("stickSize", "large", error));
    ASSERT_TRUE(GameOptions::Override("stickOpacity", "low", error));
    // Large multiplies the size by 1.3, from 160 to 208, and low halves the authored alpha, from
    // 0.5 to 0.25.
    s.manager->ApplyOptions();
    EXPECT_NEAR(rect->sizeDelta().x, 160 * 1.3f, 1e-3f);
    EXPECT_NEAR(image->color.a, 0.25f, 1e-6f);
    GameOptions::ResetAll(); // and back, from the authored look rather than the last one
    // Scaling has to start from the authored values each time; if it built on the last result,
    // repeated calls would make the stick drift.
    s.manager->ApplyOptions();
    EXPECT_NEAR(rect->sizeDelta().x, 160, 1e-3f);
    EXPECT_NEAR(image->color.a, 0.5f, 1e-6f);
    // The knob's reach grows with the stick.
    ASSERT_TRUE(GameOptions::Override("stickSize", "large", error));
    s.manager->ApplyOptions();
    s.Touch(1, TouchPhase::Began, 0.2f, 0.5f);
    // The same long drag as in the knob test, far enough to pin the knob at its limit, so the
    // distance measured is the reach itself.
    s.Touch(1, TouchPhase::Moved, 0.45f, 0.5f);
    const float reach = glm::length(s.manager->leftThumb->transform().position() - s.manager->leftOrigin->transform().position());
    EXPECT_NEAR(reach, InputManager::thumbUiRadius * s.manager->canvasWorldScale * 1.3f, 1e-2f);
}

// The pad plays the same sticks: its left stick moves and its right stick aims and fires in the
// directions a thumb dragging that way gives; inside the dead zone, or unplugged, it says nothing;
// the trigger alone fires where the right stick last aimed.
TEST(PadSticks, StickDirectionsMatchTheTouchSticksAndTheTriggerFiresWhereLastAimed) {
    PlayerWorld w;
    Sticks s(w);
    // Touch and pad give values of different lengths, so only directions are compared. The value
    // must not be zero, because normalizing it would give NaN.
    auto dir = [](Vec2 v) { return glm::normalize(v); };
    s.Touch(1, TouchPhase::Began, 0.2f, 0.5f);
    s.Touch(1, TouchPhase::Moved, 0.25f, 0.5f);
    const Vec2 touchRight = dir(InputManager::MoveInput());
    // Goes back to the landing x, so that the drag from (0.2, 0.5) points straight up.
    s.Touch(1, TouchPhase::Moved, 0.2f, 0.6f);
    const Vec2 touchUp = dir(InputManager::MoveInput());
    // The finger is lifted before the pad is used, so the values below can come only from the pad.
    s.Touch(1, TouchPhase::Ended, 0.2f, 0.6f);

    engine::InputState& pad = w.input;
    // The axis is pushed before the pad is connected, to show that an unplugged pad is ignored
    // even at full deflection.
    pad.SetPadAxis(engine::PadAxis::LeftX, 1.0f);
    EXPECT_EQ(InputManager::MoveInput(), Vec2(0.0f)) << "not plugged in";
    pad.SetPadConnected(true);
    pad.SetPadAxis(engine::PadAxis::LeftX, 0.2f);
    EXPECT_EQ(InputManager::MoveInput(), Vec2(0.0f)) << "inside the dead zone";
    pad.SetPadAxis(engine::PadAxis::LeftX, 0.9f);
    EXPECT_NEAR(glm::distance(dir(InputManager::MoveInput()), touchRight), 0.0f, 0.05f);
    pad.SetPadAxis(engine::PadAxis::LeftX, 0.0f);

    // The earlier touch was on the move stick, so no attack grace is running that could hide a
    // fault in the checks below.
    EXPECT_FALSE(InputManager::HoldingAttack());
    pad.SetPadAxis(engine::PadAxis::RightY, 0.8f);
    EXPECT_TRUE(InputManager::HoldingAttackStrict());
    EXPECT_NEAR(glm::distance(dir(InputManager::AttackInput()), touchUp), 0.0f, 0.05f);
    // Called by hand while the stick is still pushed, as this is what remembers the aim. Once the
    // stick is centred, the direction can no longer be read from it.
    s.manager->UpdatePad();
    pad.SetPadAxis(engine::PadAxis::RightY, 0.0f);
    EXPECT_FALSE(InputManager::HoldingAttackStrict());
    // The remembered aim alone gives no input; it comes back only when the trigger is pulled.
    EXPECT_EQ(InputManager::AttackInput(), Vec2(0.0f));
    pad.SetPadAxis(engine::PadAxis::RightTrigger, 0.7f);
    EXPECT_TRUE(InputManager::HoldingAttackStrict());
    EXPECT_NEAR(glm::distance(dir(InputManager::AttackInput()), touchUp), 0.0f, 0.05f) << "where it last aimed";
}

} // namespace
