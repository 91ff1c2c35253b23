#include <string>

#include <gtest/gtest.h>

#include "core/Time.h"
#include "services/AnalyticsManager.h"
#include "services/GameOptions.h"
#include "session/SinglePlayerLevelManager.h"
#include "game/ui/MenuWorld.h"
#include "content/TemplateLibrary.h"
#include "ui/Button.h"
#include "ui/LevelErrorPanel.h"
#include "input/InputSystem.h"
#include "input/ScriptedInputSource.h"
#include "ui/MenuButton.h"
#include "ui/QuitOnEscapeOrBack.h"

namespace {

using menu_world::MenuWorld;

// A menu takes input only once it has finished opening, drops it at once on closing, and switches
// its canvas off when the close has run its time.
TEST(Menu, OpensAndClosesOnTheirTransitionTimes) {
    struct Case {
        MenuType type;
        float open, close; // seconds
    };
    for (const Case c : {Case{MenuType::WORLD_MAP, 0.5f, 0.2f}, Case{MenuType::OPTIONS, 0.35f, 0.2f},
                         Case{MenuType::DEATH, 0.3f, 0.5f}, Case{MenuType::FEEDBACK, 0.35f, 0.2f},
                         Case{MenuType::LOADING, 0.3f, 0.5f}, Case{MenuType::PAUSE, 0.2f, 0.2f}}) {
        SCOPED_TRACE(MenuTypeName(c.type));
        MenuWorld mw;
        mw.w.Step();
        mw.menus->CloseCurrentMenu(); // the map the controller opened at its start
        mw.w.Advance(1);
        const auto& b = mw.Built(c.type);
        ASSERT_FALSE(b.canvas->enabled());
        b.menu->OpenMenu();
        EXPECT_TRUE(b.canvas->enabled());
        mw.w.Advance(c.open - 0.03);
        EXPECT_FALSE(b.menu->isOpen);
        EXPECT_FALSE(b.receiver->enabled());
        EXPECT_GT(b.group->alpha, 0.5f);
        mw.w.Advance(0.05);
        EXPECT_TRUE(b.menu->isOpen);
        EXPECT_TRUE(b.receiver->enabled());
        EXPECT_EQ(b.group->alpha, 1.0f);

        b.menu->CloseMenu();
        EXPECT_FALSE(b.menu->isOpen);
        EXPECT_FALSE(b.receiver->enabled());
        mw.w.Advance(c.close - 0.03);
        EXPECT_TRUE(b.canvas->enabled());
        EXPECT_LT(b.group->alpha, 0.5f);
        mw.w.Advance(0.05);
        EXPECT_FALSE(b.canvas->enabled());
    }
}

TEST(Menu, ACloseBeforeTheOpenCompletedKeepsInputOff) {
    MenuWorld mw;
    mw.w.Advance(0.1); // the map is opening
    Menu* map = mw.Get(MenuType::WORLD_MAP);
    map->CloseMenu();
    mw.w.Advance(1);
    EXPECT_FALSE(map->isOpen);
    EXPECT_FALSE(mw.Built(MenuType::WORLD_MAP).receiver->enabled());
    EXPECT_FALSE(mw.Built(MenuType::WORLD_MAP).canvas->enabled());
}

TEST(MenusController, OpensTheWorldMapAtStartAndSkipsOpeningTheCurrentMenu) {
    MenuWorld mw;
    mw.w.Step();
    EXPECT_EQ(mw.menus->curMenuType, MenuType::WORLD_MAP);
    EXPECT_EQ(mw.menus->lastMenuType, MenuType::LENGTH);

    mw.menus->OpenMenu(MenuType::OPTIONS);
    EXPECT_EQ(mw.menus->curMenuType, MenuType::OPTIONS);
    EXPECT_EQ(mw.menus->lastMenuType, MenuType::WORLD_MAP);
    EXPECT_TRUE(mw.Get(MenuType::WORLD_MAP)->closing());
    mw.w.Advance(1);
    // Opening the current type again changes nothing; LENGTH is no menu.
    mw.menus->OpenMenu(MenuType::OPTIONS);
    mw.menus->OpenMenu(MenuType::LENGTH);
    EXPECT_EQ(mw.menus->lastMenuType, MenuType::WORLD_MAP);
    EXPECT_FALSE(mw.Get(MenuType::OPTIONS)->opening());
    mw.menus->OpenLastMenu();
    EXPECT_EQ(mw.menus->curMenuType, MenuType::WORLD_MAP);
    mw.w.Advance(1);

    // The map while the map is current: closed, and the open skipped.
    mw.menus->OpenWorldMapMenu();
    mw.w.Advance(1);
    EXPECT_EQ(mw.menus->curMenuType, MenuType::WORLD_MAP);
    EXPECT_FALSE(mw.Built(MenuType::WORLD_MAP).canvas->enabled());
    EXPECT_EQ(RunReport::Data()["menus"], nlohmann::json({"WORLD_MAP", "OPTIONS", "WORLD_MAP"}));
}

// The back key on the map saves, then quits; on the options menu over the map it only goes back.
TEST(QuitOnEscapeOrBack, BackOnTheMapSavesAndQuitsButBackOnOptionsReturnsToTheMap) {
    MenuWorld mw;
    auto source = std::make_unique<engine::ScriptedInputSource>();
    engine::ScriptedInputSource* keys = source.get();
    engine::InputSystem input(std::move(source));
    mw.w.runtime().AddSystem(&input);
    struct Remove {
        testing_support::HeadlessWorld& w;
        engine::InputSystem& input;
        ~Remove() { w.runtime().RemoveSystem(&input); }
    } remove{mw.w, input};
    // As content places it: active exactly while the map is shown.
    engine::GameObject* quit = mw.w.Create("QuitOnBack", &mw.Get(MenuType::WORLD_MAP)->gameObject());
    quit->AddComponent<QuitOnEscapeOrBack>();
    mw.Get(MenuType::WORLD_MAP)->objectsToDisableOnClose.emplace_back(quit);
    const auto back = [&] {
        keys->KeyDown(engine::KeyCode::Escape);
        keys->KeyUp(engine::KeyCode::Escape);
        mw.w.Step();
    };
    mw.w.Advance(1);
    mw.menus->OpenOptionsMenu();
    for (double wait : {0.05, 1.0}) { // in the middle of the map's close, and once it has closed
        SCOPED_TRACE(wait);
        mw.w.Advance(wait);
        back();
        EXPECT_EQ(mw.menus->curMenuType, MenuType::WORLD_MAP);
        EXPECT_EQ(mw.data.saves, 0);
        EXPECT_FALSE(mw.w.runtime().quitRequested());
        mw.w.Advance(1);
        mw.menus->OpenOptionsMenu();
    }
    mw.menus->OpenLastMenu();
    mw.w.Advance(1);
    back();
    EXPECT_EQ(mw.data.saves, 1);
    EXPECT_TRUE(mw.w.runtime().quitRequested());
}

TEST(MenusController, TheMapsFeedbackControlOpensTheFeedbackMenuAndBackReturnsToTheMap) {
    MenuWorld mw;
    mw.w.Advance(1);
    auto* feedback = mw.w.Create("Feedback")->AddComponent<MenuButton>();
    feedback->action = MenuAction::FEEDBACK;
    feedback->Act();
    EXPECT_EQ(mw.menus->curMenuType, MenuType::FEEDBACK);
    mw.w.Advance(1);
    mw.menus->Back();
    EXPECT_EQ(mw.menus->curMenuType, MenuType::WORLD_MAP);
}

// The back key (Esc, the pad's east button) leaves the options' touch test for the options, and
// only the next press leaves the options.
TEST(MenusController, BackLeavesTheTouchTestForTheOptionsFirst) {
    MenuWorld mw;
    mw.w.Advance(1);
    auto* options = static_cast<MenuOptions*>(mw.Get(MenuType::OPTIONS));
    options->mainPanel = engine::Handle<engine::GameObject>(mw.w.Create("Main", &options->gameObject()));
    engine::GameObject* test = mw.w.Create("TouchTest", &options->gameObject());
    options->touchPanel = engine::Handle<engine::GameObject>(test);
    mw.menus->OpenOptionsMenu();
    mw.w.Advance(1);
    options->ShowTouchTest(true);
    mw.menus->Back();
    EXPECT_EQ(mw.menus->curMenuType, MenuType::OPTIONS);
    EXPECT_FALSE(test->activeSelf());
    EXPECT_TRUE(options->mainPanel->activeSelf());
    mw.w.Advance(1);
    mw.menus->Back();
    EXPECT_EQ(mw.menus->curMenuType, MenuType::WORLD_MAP);
}

// Content the pressed level needs failing to load (here a template that is not there) takes the
// game back to the map with the reason on the panel, recording no result. Failures before the press
// or after the return are not the level's.
TEST(MenusController, ALevelWhoseContentFailsToLoadGoesBackToTheMapAndSaysWhy) {
    MenuWorld mw;
    engine::TemplateLibrary library(BREACHLINE_SOURCE_DIR "/content");
    engine::TemplateLibrary* previous = engine::TemplateLibrary::Current();
    engine::TemplateLibrary::SetCurrent(&library);
    for (const char* missing : {"Missing/Before", "Missing/Thing", "Missing/After"}) mw.w.ExpectError(missing);
    mw.w.ExpectError("No SinglePlayerGameController");
    engine::GameObject* panelObject = mw.w.Create("LevelError");
    auto* panel = panelObject->AddComponent<LevelErrorPanel>();
    panel->message = engine::Handle<engine::Text>(mw.w.Create("Message", panelObject)->AddComponent<engine::Text>());
    auto* ok = mw.w.Create("Ok", panelObject)->AddComponent<engine::Button>();
    panel->okButton = engine::Handle<engine::Button>(ok);
    mw.w.Advance(1);
    EXPECT_FALSE(panel->shown());
    library.Load("Missing/Before");
    mw.w.Step();
    EXPECT_FALSE(panel->shown()) << "no level was pressed";

    LevelParameters level;
    level.nodeID = 2;
    mw.menus->PlayPressed(level);
    mw.w.Advance(0.6);
    EXPECT_FALSE(panel->shown());
    library.Load("Missing/Thing");
    mw.w.Step();
    ASSERT_TRUE(panel->shown());
    const std::string& said = panel->message->text;
    EXPECT_EQ(said.rfind("Level 3 cannot be played", 0), 0u) << said;
    EXPECT_NE(said.find("Missing/Thing"), std::string::npos) << said;
    EXPECT_TRUE(mw.w.SawLine("level 2 cannot be played, back to the map"));
    EXPECT_EQ(mw.menus->curMenuType, MenuType::WORLD_MAP);
    EXPECT_TRUE(mw.Get(MenuType::LOADING)->closing());
    EXPECT_FLOAT_EQ(mw.data.GetPriorProgress(), -1.0f) << "no result was submitted";

    mw.w.Step();
    ok->Click();
    EXPECT_FALSE(panel->shown());
    library.Load("Missing/After");
    mw.w.Advance(1);
    EXPECT_FALSE(panel->shown());
    EXPECT_EQ(mw.menus->curMenuType, MenuType::WORLD_MAP);
    engine::TemplateLibrary::SetCurrent(previous);
}

TEST(LevelErrorPanel, WrapsTheMessageAtSpacesIntoAFewLines) {
    struct Case {
        const char* text;
        size_t width, lines;
        const char* wrapped;
    };
    for (const Case& c : {Case{"short", 10, 3, "short"}, Case{"aaa bbb ccc", 7, 3, "aaa bbb\nccc"},
                          Case{"abcdefghij", 4, 3, "abcd\nefgh\nij"}, Case{"aa bb cc dd ee", 5, 2, "aa bb\ncc..."},
                          Case{"line\nbreak  and\ttab", 20, 3, "line break  and tab"}})
        EXPECT_EQ(LevelErrorPanel::Wrap(c.text, c.width, c.lines), c.wrapped) << c.text;
}

TEST(MenusController, PlayPressedShowsLoadingThenLevelDidEndSubmitsAndReturnsToTheMap) {
    MenuWorld mw;
    mw.w.Advance(1);
    AnalyticsManager::ClearRecentEvents();
    LevelParameters level;
    level.nodeID = 0;
    mw.menus->PlayPressed(level);
    EXPECT_EQ(mw.menus->curMenuType, MenuType::LENGTH);
    EXPECT_TRUE(mw.Get(MenuType::WORLD_MAP)->closing());
    EXPECT_TRUE(mw.Built(MenuType::LOADING).canvas->enabled());
    ASSERT_FALSE(AnalyticsManager::RecentEvents().empty());
    EXPECT_EQ(AnalyticsManager::RecentEvents().back().name, "pressedNodeButton");
    // Closing the loading screen before it finished opening does nothing.
    mw.w.Advance(0.2);
    mw.menus->CloseLoadingScreen();
    EXPECT_FALSE(mw.Get(MenuType::LOADING)->closing());
    // 0.5 s after the press the level is started (here there is no session controller to start it).
    mw.w.ExpectError("No SinglePlayerGameController");
    mw.w.Advance(0.35);
    EXPECT_TRUE(mw.w.SawLine("No SinglePlayerGameController"));
    mw.menus->CloseLoadingScreen();
    EXPECT_TRUE(mw.Get(MenuType::LOADING)->closing());

    // The level end: the end screen, then the result into saved progress and the map 1 s later.
    SinglePlayerLevelManager::lastPlayedLevel = 0;
    SinglePlayerLevelManager::lastPlayedProgress = 0.985f;
    mw.menus->OpenDeathMenu();
    EXPECT_EQ(mw.death->progress->text, "99% Completed");
    EXPECT_EQ(mw.death->level->text, "Level 1");
    ASSERT_FALSE(mw.sounds.empty());
    EXPECT_EQ(mw.sounds.back().name, "game_over") << "0.985 is below 0.99";
    mw.menus->LevelDidEnd(0, 0.985f);
    EXPECT_FLOAT_EQ(mw.data.GetNodeProgress(0), 0.985f);
    EXPECT_FLOAT_EQ(mw.data.GetPriorProgress(), 0.0f);
    mw.w.Advance(0.9);
    EXPECT_EQ(mw.menus->curMenuType, MenuType::DEATH);
    mw.w.Advance(0.2);
    EXPECT_EQ(mw.menus->curMenuType, MenuType::WORLD_MAP);
    EXPECT_EQ(RunReport::Data()["menus"], nlohmann::json({"WORLD_MAP", "LOADING", "DEATH", "WORLD_MAP"}));
}

TEST(MenusController, AFullLevelPlaysNoGameOverCue) {
    MenuWorld mw;
    mw.w.Step();
    SinglePlayerLevelManager::lastPlayedLevel = 4;
    SinglePlayerLevelManager::lastPlayedProgress = 1.0f;
    mw.menus->OpenDeathMenu();
    EXPECT_EQ(mw.death->level->text, "Level 5");
    EXPECT_EQ(mw.death->progress->text, "100% Completed");
    EXPECT_TRUE(mw.sounds.empty());
}

// The end screen says when the run was played with assist, and nothing when it was not.
TEST(MenuDeath, ShowsTheAssistInForce) {
    for (const auto& [assist, line] : {std::pair<const char*, const char*>{"0", ""},
                                       {"40", "Assist mode: 40 % less damage taken"}}) {
        SCOPED_TRACE(assist);
        MenuWorld mw;
        mw.w.Step();
        engine::Text* text = mw.w.Create("Assist", &mw.death->gameObject())->AddComponent<engine::Text>();
        text->SetText("stale");
        mw.death->assist = engine::Handle<engine::Text>(text);
        std::string error;
        ASSERT_TRUE(GameOptions::Override("assist", assist, error));
        mw.menus->OpenDeathMenu();
        EXPECT_EQ(text->text, line);
        GameOptions::ResetAll();
    }
}

TEST(MenuOptions, TheSoundSwitchShowsTheOtherControlAndVolumesStepAndClamp) {
    MenuWorld mw;
    auto* options = static_cast<MenuOptions*>(mw.Get(MenuType::OPTIONS));
    engine::GameObject* on = mw.w.Create("On", &options->gameObject());
    engine::GameObject* off = mw.w.Create("Off", &options->gameObject());
    options->soundOnButton = engine::Handle<engine::GameObject>(on);
    options->soundOffButton = engine::Handle<engine::GameObject>(off);
    mw.menus->OpenOptionsMenu();
    EXPECT_TRUE(on->activeSelf());
    EXPECT_FALSE(off->activeSelf());
    options->ToggleSound(true); // the sound-on control mutes
    EXPECT_FALSE(mw.data.GetSoundStatus());
    EXPECT_FALSE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());
    options->UpdateUI(); // the stored flag reads back the same way
    EXPECT_FALSE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());
    options->ToggleSound(false);
    EXPECT_TRUE(mw.data.GetSoundStatus());

    for (int i = 0; i < 12; ++i) options->ChangeMusicVolume(-MenuOptions::kVolumeStep);
    EXPECT_EQ(mw.data.GetMusicVolume(), 0.0f);
    options->ChangeMusicVolume(MenuOptions::kVolumeStep);
    EXPECT_FLOAT_EQ(mw.data.GetMusicVolume(), 0.1f);
    options->ChangeEffectsVolume(MenuOptions::kVolumeStep);
    EXPECT_EQ(mw.data.GetEffectsVolume(), 1.0f);
}

// Counts the frames it is stepped: game components stand still while the game is paused.
class FrameCounter : public engine::Component {
public:
    std::string_view TypeName() const override { return "FrameCounter"; }
    int frames = 0;

protected:
    void OnFrame() override { ++frames; }
};

// Losing focus or going to the background pauses a level; coming back leaves it paused, with game
// time and game components stopped, until RESUME is tapped.
TEST(MenusController, AnAutomaticPauseWaitsForResumeWhateverComesBack) {
    struct Case {
        const char* name;
        void (*leave)(engine::Runtime&);
        void (*comeBack)(engine::Runtime&);
    } cases[] = {
        {"focus lost", [](engine::Runtime& rt) { rt.SendAppFocus(false); }, [](engine::Runtime& rt) { rt.SendAppFocus(true); }},
        {"sent to the background", [](engine::Runtime& rt) { rt.SendAppPause(true); },
         [](engine::Runtime& rt) { rt.SendAppPause(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuWorld mw;
        mw.w.Step();
        // A level playing: no menu current and a level manager (whose start is not run).
        mw.menus->CloseCurrentMenu();
        mw.menus->curMenuType = MenuType::LENGTH;
        mw.w.Create("Level")->AddComponent<SinglePlayerLevelManager>()->SetEnabled(false);
        auto* counter = mw.w.Create("Enemy")->AddComponent<FrameCounter>();
        mw.w.Advance(1);
        ASSERT_TRUE(mw.menus->LevelRunning());
        ASSERT_GT(counter->frames, 0);

        c.leave(mw.w.runtime());
        EXPECT_TRUE(MenusController::Paused());
        EXPECT_TRUE(mw.menus->autoPaused());
        EXPECT_EQ(mw.menus->curMenuType, MenuType::PAUSE);
        c.comeBack(mw.w.runtime());
        const double gameTime = engine::Time::time();
        const int frames = counter->frames;
        mw.w.Step(180); // three seconds of frames (game time stands, so Advance would wait for ever)
        EXPECT_TRUE(MenusController::Paused()) << "resumed by itself";
        EXPECT_EQ(mw.menus->curMenuType, MenuType::PAUSE);
        EXPECT_EQ(engine::Time::time(), gameTime);
        EXPECT_EQ(counter->frames, frames);

        mw.menus->ResumeGame(); // the RESUME button
        mw.w.Advance(0.5);
        EXPECT_FALSE(MenusController::Paused());
        EXPECT_EQ(mw.menus->curMenuType, MenuType::LENGTH);
        EXPECT_GT(engine::Time::time(), gameTime);
        EXPECT_GT(counter->frames, frames);
    }
}

TEST(MenuCurrency, ShowsTheCountsWhenItOpens) {
    MenuWorld mw;
    auto* bar = static_cast<MenuCurrency*>(mw.currency.menu);
    auto* coins = mw.w.Create("Coins", &bar->gameObject())->AddComponent<engine::Text>();
    auto* energy = mw.w.Create("Energy", &bar->gameObject())->AddComponent<engine::Text>();
    bar->coinsText.emplace_back(coins);
    bar->energyText.emplace_back(energy);
    mw.data.energy = 3;
    mw.menus->ShowCurrencyMenu(false);
    mw.menus->ShowCurrencyMenu(true);
    EXPECT_EQ(coins->text, "90");
    EXPECT_EQ(energy->text, "3/5");
}

} // namespace
