// Keys and the pad work the menus: a focus moves over the open menu's usable buttons (none until a
// key moves it), shows as a frame, and confirming clicks the focused button.
#include <memory>

#include <gtest/gtest.h>

#include "input/InputSystem.h"
#include "input/ScriptedInputSource.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ModalPrompt.h"
#include "ui/QuitOnEscapeOrBack.h"
#include "game/ui/MenuWorld.h"

namespace {

using engine::KeyCode;
using engine::PadAxis;
using engine::PadButton;
using menu_world::MenuWorld;

struct FocusWorld {
    MenuWorld mw;
    engine::ScriptedInputSource* script = nullptr;
    engine::InputSystem input{[this] {
        auto s = std::make_unique<engine::ScriptedInputSource>();
        script = s.get();
        return s;
    }()};
    engine::Button* buttons[3] = {};
    int clicks[3] = {};

    FocusWorld() {
        mw.w.runtime().AddSystem(&input);
        Menu* options = mw.Get(MenuType::OPTIONS);
        for (int i = 0; i < 3; ++i) {
            engine::GameObject* o = mw.w.Create("Button", &options->gameObject());
            o->AddComponent<engine::Image>();
            buttons[i] = o->AddComponent<engine::Button>();
            buttons[i]->AddListener([this, i] { ++clicks[i]; });
        }
        buttons[1]->gameObject().SetActive(false); // hidden: skipped
        mw.w.Step();
        mw.menus->OpenOptionsMenu();
        mw.w.Advance(1);
    }
    ~FocusWorld() { mw.w.runtime().RemoveSystem(&input); }

    void Key(KeyCode key) {
        script->KeyDown(key);
        mw.w.Step();
        script->KeyUp(key);
        mw.w.Step();
    }
    void Pad(PadButton b) {
        script->PadButtonDown(b);
        mw.w.Step();
        script->PadButtonUp(b);
        mw.w.Step();
    }
    int Focused() const {
        for (int i = 0; i < 3; ++i)
            if (buttons[i]->focused) return i;
        return -1;
    }
};

TEST(MenuFocus, KeysMoveOverTheUsableButtonsWrapAndConfirmClicks) {
    FocusWorld f;
    EXPECT_EQ(f.Focused(), -1) << "nothing until a key moves the focus";
    f.Key(KeyCode::Return);
    EXPECT_EQ(f.clicks[0] + f.clicks[2], 0) << "confirming with no focus does nothing";
    f.Key(KeyCode::Tab);
    EXPECT_EQ(f.Focused(), 0);
    f.mw.w.Step(); // the frame shows on the focused button's graphic
    EXPECT_GT(f.buttons[0]->gameObject().GetComponent<engine::Graphic>()->outline().a, 0.0f);
    EXPECT_EQ(f.buttons[2]->gameObject().GetComponent<engine::Graphic>()->outline().a, 0.0f);
    f.Key(KeyCode::DownArrow);
    EXPECT_EQ(f.Focused(), 2) << "the hidden button is skipped";
    f.Key(KeyCode::RightArrow);
    EXPECT_EQ(f.Focused(), 0) << "wraps round";
    f.Key(KeyCode::UpArrow);
    EXPECT_EQ(f.Focused(), 2);
    f.Key(KeyCode::Space);
    EXPECT_EQ(f.clicks[2], 1);
    f.buttons[2]->interactable = false;
    f.mw.w.Step();
    EXPECT_EQ(f.Focused(), -1) << "a button that stops taking input loses the focus";
    f.buttons[2]->interactable = true;
    f.Key(KeyCode::Tab);
    f.mw.menus->OpenWorldMapMenu(); // another menu: the focus starts afresh
    f.mw.w.Step();
    EXPECT_EQ(f.Focused(), -1);
}

TEST(MenuFocus, ThePadMovesWithItsDPadOrAStickFlickAndPicksWithSouth) {
    FocusWorld f;
    f.script->PadConnected(true);
    f.Pad(PadButton::DPadDown);
    EXPECT_EQ(f.Focused(), 0);
    // A stick held down moves once, and again only after it came back.
    f.script->PadAxisTo(PadAxis::LeftY, -0.9f);
    f.mw.w.Step(5);
    EXPECT_EQ(f.Focused(), 2);
    f.script->PadAxisTo(PadAxis::LeftY, 0.1f);
    f.mw.w.Step();
    f.script->PadAxisTo(PadAxis::LeftX, -0.8f); // left: back one
    f.mw.w.Step();
    EXPECT_EQ(f.Focused(), 0);
    f.Pad(PadButton::South);
    EXPECT_EQ(f.clicks[0], 1);
    // East backs out of the options to the menu before.
    f.Pad(PadButton::East);
    EXPECT_EQ(f.mw.menus->curMenuType, MenuType::WORLD_MAP);
}

// A question over the menus (the analytics question, the resume question) takes the keys and the
// pad: the focus moves over its buttons only, the back button neither backs out nor quits under
// it, and once it is answered the focus goes back to the menu.
TEST(MenuFocus, AQuestionTakesThePadUntilItIsAnswered) {
    FocusWorld f;
    engine::GameObject* quitter = f.mw.w.Create("Quit", &f.mw.Get(MenuType::WORLD_MAP)->gameObject());
    quitter->AddComponent<QuitOnEscapeOrBack>();
    engine::GameObject* panel = f.mw.w.Create("Question");
    panel->AddComponent<ModalPrompt>();
    engine::Button* answers[2] = {};
    int answered[2] = {};
    for (int i = 0; i < 2; ++i) {
        engine::GameObject* o = f.mw.w.Create(i == 0 ? "Yes" : "No", panel);
        o->AddComponent<engine::Image>();
        answers[i] = o->AddComponent<engine::Button>();
        answers[i]->AddListener([&answered, panel, i] {
            ++answered[i];
            panel->SetActive(false);
        });
    }
    f.mw.w.Step();
    f.script->PadConnected(true);
    f.Pad(PadButton::DPadDown);
    EXPECT_TRUE(answers[0]->focused);
    EXPECT_EQ(f.Focused(), -1) << "nothing beneath the question";
    f.Pad(PadButton::DPadDown);
    EXPECT_TRUE(answers[1]->focused);
    f.Pad(PadButton::East);
    EXPECT_EQ(f.mw.menus->curMenuType, MenuType::OPTIONS) << "back does not leave the menu under the question";
    EXPECT_TRUE(panel->activeSelf());

    // Over the map the back key would quit the game: not while the question is up.
    f.mw.menus->OpenWorldMapMenu();
    f.mw.w.Advance(1);
    f.Key(KeyCode::Escape);
    EXPECT_FALSE(f.mw.w.runtime().quitRequested());
    f.Pad(PadButton::DPadDown);
    f.Pad(PadButton::South);
    EXPECT_EQ(answered[0], 1);
    EXPECT_FALSE(panel->activeSelf());

    f.mw.menus->OpenOptionsMenu();
    f.mw.w.Advance(1);
    f.Pad(PadButton::DPadDown);
    EXPECT_EQ(f.Focused(), 0) << "answered: the menu has the focus again";
}

} // namespace
