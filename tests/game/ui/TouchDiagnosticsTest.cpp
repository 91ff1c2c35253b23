// The options menu's touch test, as shipped: fingers listed and ringed live with their phases, the
// two sticks taken by the controls' rule with their drags, the pad's sticks, the aim assist's
// practice target, and the way in and out of it.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShippedInterface.h"
#include "core/GameObject.h"
#include "input/Input.h"
#include "input/InputState.h"
#include "progression/IGameData.h"
#include "progression/MemoryGameData.h"
#include "services/GameOptions.h"
#include "ui/Image.h"
#include "ui/MenuButton.h"
#include "ui/Menus.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "ui/TouchDiagnostics.h"
#include "ui/UiLayout.h"
#include "ui/UiSystem.h"

namespace {

using engine::TouchPhase;
using engine::Vec2;

class TouchTest : public ::testing::Test, public ui_test::ShippedInterface {
public:
    TouchTest() {
        SetScreen(kScreen);
        IGameData::Install(&data);
        GameOptions::ResetAll();
        engine::GameObject* root = library.Instantiate("Prefabs/SinglePlayer/UI/Menus/OptionsMenu");
        menu = root ? root->GetComponent<MenuOptions>() : nullptr;
        test = root ? root->GetComponentInChildren<TouchDiagnostics>(true) : nullptr;
        world.Step();
    }
    ~TouchTest() override {
        GameOptions::ResetAll();
        IGameData::Install(nullptr);
    }

    static constexpr Vec2 kScreen{1280, 720};

    void Press(MenuAction action) {
        std::vector<MenuButton*> buttons;
        menu->gameObject().GetComponentsInChildren<MenuButton>(buttons, true);
        for (MenuButton* b : buttons)
            if (b->action == action && b->gameObject().activeInHierarchy()) b->Act();
    }
    // The menu open (its fade in done) on the touch test.
    void Open() {
        menu->OpenMenu();
        Press(MenuAction::TOUCH_TEST);
        Idle(0.5);
    }
    // One frame whose fingers do what `act` says first.
    void Frame(const std::function<void(engine::TouchTracker&)>& act = {}) {
        input.BeginFrame();
        if (act) act(input.fingers());
        input.EndFrame();
        world.Step();
    }
    void Idle(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) Frame();
    }
    std::string Text(const engine::Handle<engine::Text>& t) const { return t ? t->text : std::string(); }
    const TouchDiagnostics::Finger* Listed(int32_t id) const {
        for (const TouchDiagnostics::Finger& f : test->fingers())
            if (f.id == id) return &f;
        return nullptr;
    }
    Vec2 Centre(const engine::GameObject& o) const {
        engine::UiRect r;
        EXPECT_TRUE(engine::UiLayout::RectOf(o, kScreen, r));
        return (r.min + r.max) * 0.5f;
    }
    // A screen point `length` pixels from `from` along `degrees` (counter-clockwise from the right).
    static Vec2 Along(Vec2 from, float degrees, float length) {
        const float r = degrees * 3.14159265f / 180.0f;
        return from + Vec2(std::cos(r), std::sin(r)) * length;
    }
    static float HeadingTo(Vec2 from, Vec2 to) { return std::atan2(to.y - from.y, to.x - from.x) * 180.0f / 3.14159265f; }

    MemoryGameData data;
    MenuOptions* menu = nullptr;
    TouchDiagnostics* test = nullptr;
};

TEST_F(TouchTest, OpensFromTheOptionsAndItsBackButtonReturnsThere) {
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(test, nullptr) << "the options menu carries the touch test";
    menu->OpenMenu();
    EXPECT_FALSE(menu->TouchTestShown()) << "the menu opens on its main panel";
    Press(MenuAction::TOUCH_TEST);
    EXPECT_TRUE(menu->TouchTestShown());
    EXPECT_FALSE(menu->mainPanel->activeSelf());
    EXPECT_TRUE(test->isActiveAndEnabled());
    Press(MenuAction::TOUCH_TEST_BACK);
    EXPECT_FALSE(menu->TouchTestShown());
    EXPECT_TRUE(menu->mainPanel->activeSelf()) << "back to the options, not out of them";
    // Opening the menu again starts on the main panel even if it was left on the test.
    Press(MenuAction::TOUCH_TEST);
    menu->OpenMenu();
    EXPECT_FALSE(menu->TouchTestShown());
}

TEST_F(TouchTest, TwoFingersShowWithTheirPhasesRingsAndSticks) {
    ASSERT_NE(test, nullptr);
    Open();
    Frame([](engine::TouchTracker& f) {
        f.Down(1, {300, 300});
        f.Down(2, {900, 400});
    });
    ASSERT_EQ(test->fingers().size(), 2u);
    EXPECT_EQ(Listed(1)->phase, TouchPhase::Began);
    EXPECT_EQ(Listed(2)->phase, TouchPhase::Began);
    EXPECT_EQ(test->moveStick().finger, 1) << "the left half moves";
    EXPECT_EQ(test->aimStick().finger, 2) << "the right half aims";
    EXPECT_NE(Text(test->fingersText).find("#1  300, 300 px  (0.23, 0.42)  BEGAN  MOVE"), std::string::npos)
        << Text(test->fingersText);
    EXPECT_NE(Text(test->fingersText).find("#2  900, 400 px  (0.70, 0.56)  BEGAN  AIM"), std::string::npos);
    EXPECT_NE(Text(test->sticksText).find("MOVE STICK  finger 1, held, not dragged"), std::string::npos)
        << Text(test->sticksText);

    Frame([](engine::TouchTracker& f) { f.Move(1, {372, 336}); });
    EXPECT_EQ(Listed(1)->phase, TouchPhase::Moved);
    EXPECT_EQ(Listed(2)->phase, TouchPhase::Stationary);
    EXPECT_NE(Text(test->sticksText).find("MOVE STICK  finger 1, drag +0.10, +0.05 toward 27°"), std::string::npos)
        << Text(test->sticksText);
    // Each finger has its ring under it, labelled with its id.
    engine::GameObject* ring = test->markers->Find("Finger0");
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->activeSelf());
    EXPECT_EQ(ring->GetComponent<engine::RectTransform>()->anchorMin, Vec2(372, 336) / kScreen);
    EXPECT_EQ(ring->Find("Id")->GetComponent<engine::Text>()->text, "1");
    EXPECT_TRUE(test->markers->Find("Finger1")->activeSelf());
    EXPECT_FALSE(test->markers->Find("Finger2")->activeSelf());

    Frame([](engine::TouchTracker& f) { f.Up(2); });
    EXPECT_EQ(Listed(2)->phase, TouchPhase::Ended);
    EXPECT_EQ(test->aimStick().finger, -1) << "a lifted finger frees its stick";
    Frame([](engine::TouchTracker& f) { f.Cancel(1); });
    EXPECT_EQ(Listed(1)->phase, TouchPhase::Canceled);
    EXPECT_EQ(test->moveStick().finger, -1) << "a cancelled one too";
    EXPECT_NE(Text(test->fingersText).find("#1  372, 336 px  (0.29, 0.47)  CANCELLED"), std::string::npos)
        << Text(test->fingersText);
    // Lifted fingers stay readable for a moment, then leave.
    Idle(TouchDiagnostics::kLingerSeconds * 0.5);
    EXPECT_EQ(test->fingers().size(), 2u);
    Idle(TouchDiagnostics::kLingerSeconds);
    EXPECT_TRUE(test->fingers().empty());
    EXPECT_FALSE(ring->activeSelf());
    EXPECT_NE(Text(test->fingersText).find("FINGERS  0 down"), std::string::npos);
}

// The sticks are taken as the controls take them: by side, first come first served, never by a
// finger that presses a control; the left-handed layout trades the sides.
TEST_F(TouchTest, FingersTakeTheSticksByTheControlsRule) {
    ASSERT_NE(test, nullptr);
    Open();
    engine::GameObject* back = menu->gameObject().Find("TouchTest/Back");
    ASSERT_NE(back, nullptr);
    const Vec2 onBack = Centre(*back);
    Frame([&](engine::TouchTracker& f) {
        f.Down(1, {200, 300});
        f.Down(2, {250, 500}); // the move stick is taken: this one holds nothing
        f.Down(3, onBack);     // a control: no stick, even on a free side
    });
    EXPECT_EQ(test->moveStick().finger, 1);
    EXPECT_EQ(test->aimStick().finger, -1);
    EXPECT_TRUE(Listed(3)->onControl) << "the back button is a control";
    Frame([](engine::TouchTracker& f) { f.Up(1); });
    Frame([](engine::TouchTracker& f) { f.Down(4, {640, 360}); }); // the middle aims
    EXPECT_EQ(test->moveStick().finger, -1) << "finger 2 does not take the stick freed under it";
    EXPECT_EQ(test->aimStick().finger, 4);
    Frame([](engine::TouchTracker& f) {
        f.Up(2);
        f.Cancel(3); // lifted, it would press the button
        f.Up(4);
    });
    ASSERT_TRUE(menu->TouchTestShown());

    std::string why;
    ASSERT_TRUE(GameOptions::Override("leftHanded", "true", why)) << why;
    Frame([](engine::TouchTracker& f) {
        f.Down(5, {200, 300});
        f.Down(6, {1000, 300});
    });
    EXPECT_EQ(test->aimStick().finger, 5);
    EXPECT_EQ(test->moveStick().finger, 6);
}

TEST_F(TouchTest, ThePadsSticksShowBesideTheFingers) {
    ASSERT_NE(test, nullptr);
    Open();
    Frame();
    EXPECT_NE(Text(test->sticksText).find("PAD  none connected"), std::string::npos);
    input.SetPadConnected(true);
    input.SetPadAxis(engine::PadAxis::LeftX, -0.5f);
    input.SetPadAxis(engine::PadAxis::RightY, 0.75f);
    Frame();
    EXPECT_NE(Text(test->sticksText).find("PAD  left -0.50, +0.00   right +0.00, +0.75"), std::string::npos)
        << Text(test->sticksText);
}

// The practice field: the aim picks the target the assist's rule picks, keeps it through swings
// up to the break angle, lets it go past it or when the aim is let go; the pad aims as well.
TEST_F(TouchTest, TheAssistPicksKeepsAndDropsAPracticeTarget) {
    ASSERT_NE(test, nullptr);
    Open();
    ASSERT_GE(test->targets.size(), 2u);
    const Vec2 centre = Centre(*test->centre);
    std::vector<float> heading;
    for (const auto& t : test->targets) heading.push_back(HeadingTo(centre, Centre(t->gameObject())));
    const Vec2 land(1000, 200);
    const auto aim = [&](float degrees) {
        Frame([&](engine::TouchTracker& f) { f.Move(1, Along(land, degrees, 80)); });
    };
    Frame([&](engine::TouchTracker& f) { f.Down(1, land); });
    EXPECT_EQ(test->target(), -1) << "a finger that has not moved aims nowhere";
    EXPECT_NE(Text(test->assistText).find("aim at a target to pick it"), std::string::npos) << Text(test->assistText);

    aim(heading[0] + 10);
    EXPECT_EQ(test->target(), 0);
    EXPECT_NE(Text(test->assistText).find("AIM ASSIST  target 1, 10° off the aim"), std::string::npos)
        << Text(test->assistText);
    EXPECT_EQ(test->targets[0]->color, (engine::Color{1.0f, 0.8f, 0.2f, 1.0f})) << "the held target lights up";
    aim(heading[0] + 80);
    EXPECT_EQ(test->target(), 0) << "held through a swing inside the break angle";
    aim(heading[0] + 100);
    EXPECT_NE(test->target(), 0) << "let go past it";
    aim(heading[1] - 5);
    EXPECT_EQ(test->target(), 1);
    Frame([](engine::TouchTracker& f) { f.Up(1); });
    EXPECT_EQ(test->target(), -1) << "letting go of the aim drops the target";

    // Nothing within the acquire angle: no target, and the screen says why.
    float empty = 0;
    for (float d = 0; d < 360; d += 5) {
        bool clear = true;
        for (float h : heading) clear = clear && std::abs(std::remainder(d - h, 360.0f)) > 35;
        if (clear) empty = d;
    }
    Frame([&](engine::TouchTracker& f) { f.Down(2, land); });
    Frame([&](engine::TouchTracker& f) { f.Move(2, Along(land, empty, 80)); });
    EXPECT_EQ(test->target(), -1);
    EXPECT_NE(Text(test->assistText).find("no target within 30° of the aim"), std::string::npos) << Text(test->assistText);
    Frame([](engine::TouchTracker& f) { f.Up(2); });

    input.SetPadConnected(true);
    const float r = heading[1] * 3.14159265f / 180.0f;
    input.SetPadAxis(engine::PadAxis::RightX, std::cos(r));
    input.SetPadAxis(engine::PadAxis::RightY, std::sin(r));
    Frame();
    EXPECT_EQ(test->target(), 1) << "the pad's right stick aims too";
}

} // namespace
