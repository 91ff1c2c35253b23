#include <gtest/gtest.h>

#include "core/Time.h"
#include "input/Touch.h"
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
        root->SetActive(false);
        root->SetActive(true); // records the knobs' rest positions
    }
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
    const Case cases[] = {{"left half", 0.2f, 7, -1}, {"exact middle is the attack side", 0.5f, -1, 7}, {"right half", 0.9f, -1, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerWorld w;
        Sticks s(w);
        s.Touch(7, TouchPhase::Began, c.x, 0.5f);
        EXPECT_EQ(s.manager->moveIndex, c.moveIndex);
        EXPECT_EQ(s.manager->attackIndex, c.attackIndex);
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
    s.Touch(1, TouchPhase::Ended, 0.2f, 0.5f);
    s.Touch(2, TouchPhase::Moved, 0.8f, 0.5f);
    EXPECT_EQ(s.manager->moveIndex, -1);
    EXPECT_EQ(s.manager->attackIndex, -1);
    EXPECT_EQ(InputManager::MoveInput(), Vec2(0.0f));
}

TEST(TouchSticks, DragGivesGroundDirectionAndCancelEndsLikeLift) {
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
        EXPECT_EQ(s.manager->attackIndex, -1);
        EXPECT_FALSE(InputManager::holdingAttack);
        EXPECT_FALSE(InputManager::attackDragged);
        EXPECT_EQ(InputManager::AttackInput(), Vec2(0.0f));
        EXPECT_TRUE(InputManager::HoldingAttack()); // the 0.25 s grace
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
    InputManager::Freeze();
    EXPECT_EQ(InputManager::MoveInput(), Vec2(0.0f));
    s.Touch(1, TouchPhase::Moved, 0.25f, 0.5f);
    EXPECT_EQ(InputManager::MoveInput(), Vec2(0.0f));
    EXPECT_NEAR(InputManager::curMove.x, 0.25f, 1e-6f);
    InputManager::Unfreeze();
    EXPECT_NE(InputManager::MoveInput(), Vec2(0.0f));
}

TEST(TouchSticks, KnobStaysWithinReachWhileTheValueKeepsGrowing) {
    PlayerWorld w;
    Sticks s(w);
    const float reach = InputManager::thumbUiRadius * s.manager->canvasWorldScale;
    s.Touch(1, TouchPhase::Began, 0.2f, 0.5f);
    s.Touch(1, TouchPhase::Moved, 0.24f, 0.5f);
    const float small = InputManager::MoveInput().x;
    const float near = glm::length(s.manager->leftThumb->transform().position() - s.manager->leftOrigin->transform().position());
    EXPECT_LT(near, reach);
    s.Touch(1, TouchPhase::Moved, 0.45f, 0.5f);
    const float far = glm::length(s.manager->leftThumb->transform().position() - s.manager->leftOrigin->transform().position());
    EXPECT_NEAR(far, reach, 1e-3f);
    EXPECT_GT(InputManager::MoveInput().x, small * 4);
}

} // namespace
