// The shipped options menu holds every game option: CONTROLS shows one row per option with the
// value in force, a press moves the option to its next value and saves it, BACK returns to the
// menu's main panel.
#include <gtest/gtest.h>

#include "ProgressionWorld.h"
#include "progression/MemoryGameData.h"
#include "services/GameOptions.h"
#include "session/SinglePlayerGameController.h"
#include "store/PreferenceStore.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/MenuStyle.h"
#include "ui/GameOptionsPanel.h"
#include "ui/MenuButton.h"
#include "ui/Menus.h"

namespace progression_test {
namespace {

struct OptionsMenu : ::testing::Test, ProgressionWorld {
    MemoryGameData data;
    engine::PreferenceStore store;
    MenuOptions* menu = nullptr;
    GameOptionsPanel* panel = nullptr;

    OptionsMenu() {
        IGameData::Install(&data);
        engine::PreferenceStore::SetCurrent(&store);
        GameOptions::ResetAll();
        engine::GameObject* o = library.Instantiate("Prefabs/SinglePlayer/UI/Menus/OptionsMenu");
        menu = o ? o->GetComponent<MenuOptions>() : nullptr;
        panel = o ? o->GetComponentInChildren<GameOptionsPanel>(true) : nullptr;
        world.Step();
    }
    ~OptionsMenu() override {
        GameOptions::ResetAll();
        engine::PreferenceStore::SetCurrent(nullptr);
        IGameData::Install(nullptr);
    }
    void Press(MenuAction action) {
        std::vector<MenuButton*> buttons;
        menu->gameObject().GetComponentsInChildren<MenuButton>(buttons, true);
        for (MenuButton* b : buttons)
            if (b->action == action) b->Act();
    }
};

TEST_F(OptionsMenu, ControlsListsEveryOptionAndAPressStepsSavesAndWraps) {
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(panel, nullptr);
    menu->OpenMenu();
    EXPECT_FALSE(menu->ControlsShown()) << "the menu opens on its main panel";
    Press(MenuAction::CONTROLS);
    ASSERT_TRUE(menu->ControlsShown());
    EXPECT_FALSE(menu->mainPanel->activeSelf());
    ASSERT_EQ(panel->rowCount(), GameOptions::Table().size());

    struct Case {
        size_t row;
        const char* name;
        const char* shownBefore;
        const char* stored;
        const char* shownAfter;
    };
    const Case cases[] = {{0, "leftHanded", "OFF", "true", "ON"},
                          {1, "stickSize", "MEDIUM", "large", "LARGE"},
                          {6, "assist", "OFF", "20", "20 %"},
                          {7, "fpsCap", "60 FPS", "30", "30 FPS"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(GameOptions::Table()[c.row].name, std::string(c.name));
        EXPECT_EQ(panel->rowValueText(c.row), c.shownBefore);
        ASSERT_NE(panel->rowButton(c.row), nullptr);
        panel->rowButton(c.row)->Click();
        EXPECT_EQ(panel->rowValueText(c.row), c.shownAfter);
        EXPECT_EQ(GameOptions::Current().Get(c.name), c.stored);
        EXPECT_EQ(GameOptions::Saved().Get(c.name), c.stored);
        EXPECT_EQ(store.GetString(GameOptions::StoreKey(c.name), ""), c.stored);
    }
    // The last value wraps round to the first.
    for (int i = 0; i < 3; ++i) panel->rowButton(6)->Click();
    EXPECT_EQ(GameOptions::Current().assist, 0);

    Press(MenuAction::CONTROLS_BACK);
    EXPECT_FALSE(menu->ControlsShown());
    EXPECT_TRUE(menu->mainPanel->activeSelf());
}

// The page and its rows, made after the menu took its look, wear the look of every menu: a rounded
// panel, rounded buttons in their own colours.
TEST_F(OptionsMenu, TheControlsPageAndItsRowsTakeTheMenusLook) {
    ASSERT_NE(panel, nullptr);
    menu->OpenMenu();
    Press(MenuAction::CONTROLS);
    ASSERT_TRUE(menu->ControlsShown());
    auto* page = menu->controlsPanel->GetComponent<engine::Image>();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->sprite.empty());
    EXPECT_EQ(page->sliceBorder, MenuStyle::kPanelCorner);
    ASSERT_GT(panel->rowCount(), 0u);
    for (size_t row = 0; row < panel->rowCount(); ++row) {
        SCOPED_TRACE(row);
        auto* image = panel->rowButton(row)->gameObject().GetComponent<engine::Image>();
        ASSERT_NE(image, nullptr);
        EXPECT_FALSE(image->sprite.empty());
        EXPECT_EQ(image->sliceBorder, MenuStyle::kButtonCorner);
    }
}

// The cap chosen applies to the running game at once, and the game controller's start (the map's
// scene loading, each start of the game) keeps the player's cap rather than a fixed 60.
TEST_F(OptionsMenu, TheFrameRateCapAppliesAtOnceAndTheControllerKeepsIt) {
    ASSERT_NE(panel, nullptr);
    menu->OpenMenu();
    Press(MenuAction::CONTROLS);
    size_t row = 0;
    while (row < GameOptions::Table().size() && GameOptions::Table()[row].name != std::string("fpsCap")) ++row;
    ASSERT_NE(panel->rowButton(row), nullptr);
    GameOptions::ApplyFrameRateCap();
    EXPECT_EQ(world.runtime().targetFrameRate, 60);
    panel->rowButton(row)->Click();
    EXPECT_EQ(world.runtime().targetFrameRate, 30) << "no wait for the next start";

    world.runtime().BeginBuild();
    engine::GameObject* controller = world.Create("Controller");
    controller->AddComponent<SinglePlayerGameController>();
    world.runtime().EndBuild(controller);
    world.Step();
    EXPECT_EQ(world.runtime().targetFrameRate, 30);
    panel->rowButton(row)->Click();
    EXPECT_EQ(world.runtime().targetFrameRate, 60);
}

} // namespace
} // namespace progression_test
