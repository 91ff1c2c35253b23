// The map's question about a run left in a level: asked first when the start offers a record,
// answered by tap or keys; resume plays the run on from its room, discard removes the record for
// good; a record that cannot be read is set aside and said once.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "input/InputSystem.h"
#include "input/ScriptedInputSource.h"
#include "session/SinglePlayerGameController.h"
#include "session/SinglePlayerLevelManager.h"
#include "session/SuspendRecord.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/LevelErrorPanel.h"
#include "ui/ModalPrompt.h"
#include "ui/QuitOnEscapeOrBack.h"
#include "ui/ResumePrompt.h"
#include "game/ui/MenuWorld.h"

namespace {

namespace fs = std::filesystem;
using engine::KeyCode;
using menu_world::MenuWorld;

SuspendRecord Record() {
    SuspendRecord r;
    r.nodeId = 1;
    r.sessionName = "AB2C";
    r.room = 3;
    r.health = 62;
    r.perks = {E_PERK::DAMAGE, E_PERK::DAMAGE};
    return r;
}

// The menus with the map's two first nodes, the level error panel and the prompt as content lays
// them out, over a data folder of its own; `offer` is what the start found.
struct PromptWorld {
    fs::path dir = fs::path(testing::TempDir()) / ("resume_prompt_" + std::to_string(::getpid()));
    std::unique_ptr<MenuWorld> mw;
    engine::ScriptedInputSource* keys = nullptr;
    std::unique_ptr<engine::InputSystem> input;
    ResumePrompt* prompt = nullptr;
    LevelErrorPanel* errors = nullptr;

    explicit PromptWorld(std::optional<SuspendRecord> offer, std::string unreadable = {}) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        SuspendRecord::directory = dir;
        if (offer) {
            SuspendRecord::Write(*offer);
            SuspendRecord::Flush(); // on disk before the map looks
        }
        ResumePrompt::offered = std::move(offer);
        ResumePrompt::unreadable = std::move(unreadable);
        mw = std::make_unique<MenuWorld>();
        mw->data.levelReached = 1;
        auto source = std::make_unique<engine::ScriptedInputSource>();
        keys = source.get();
        input = std::make_unique<engine::InputSystem>(std::move(source));
        testing_support::HeadlessWorld& w = mw->w;
        w.runtime().AddSystem(input.get());
        for (int id = 0; id < 2; ++id) {
            w.runtime().BeginBuild();
            engine::GameObject* node = w.Create("Node");
            node->AddComponent<LevelNode>()->nodeId = id;
            w.runtime().EndBuild(node);
        }

        w.runtime().BeginBuild();
        engine::GameObject* errorRoot = w.Create("LevelError");
        errors = errorRoot->AddComponent<LevelErrorPanel>();
        errors->message = engine::Handle<engine::Text>(w.Create("Message", errorRoot)->AddComponent<engine::Text>());
        w.runtime().EndBuild(errorRoot);

        w.runtime().BeginBuild();
        engine::GameObject* root = w.Create("ResumePrompt");
        prompt = root->AddComponent<ResumePrompt>();
        engine::GameObject* ask = w.Create("Ask", root);
        ask->AddComponent<ModalPrompt>();
        root->AddComponent<QuitOnEscapeOrBack>(); // the map's back key quits
        prompt->panel = engine::Handle<engine::GameObject>(ask);
        prompt->message = engine::Handle<engine::Text>(w.Create("Message", ask)->AddComponent<engine::Text>());
        for (auto* b : {&prompt->resumeButton, &prompt->discardButton}) {
            engine::GameObject* o = w.Create("Button", ask);
            o->AddComponent<engine::Image>();
            *b = engine::Handle<engine::Button>(o->AddComponent<engine::Button>());
        }
        w.runtime().EndBuild(root);
        w.Advance(1); // the map has opened beneath
    }
    ~PromptWorld() {
        mw->w.runtime().RemoveSystem(input.get());
        mw.reset();
        SuspendRecord::directory.clear();
        SinglePlayerLevelManager::resumeFrom.reset();
        SinglePlayerGameController::nextSessionName.clear();
        ResumePrompt::offered.reset();
        ResumePrompt::unreadable.clear();
        fs::remove_all(dir);
    }
    void Key(KeyCode key) {
        keys->KeyDown(key);
        mw->w.Step();
        keys->KeyUp(key);
        mw->w.Step();
    }
    void Pad(engine::PadButton b) {
        keys->PadButtonDown(b);
        mw->w.Step();
        keys->PadButtonUp(b);
        mw->w.Step();
    }
    bool Loading() { return mw->Built(MenuType::LOADING).canvas->enabled(); }
    bool RecordOnDisk() const { return fs::exists(dir / SuspendRecord::kFileName); }
};

// No question: the keys, or the pad alone, focus a level node and play it.
TEST(ResumePrompt, WithoutARecordTheMapOpensAsUsual) {
    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "pad" : "keys");
        PromptWorld p(std::nullopt);
        EXPECT_FALSE(p.prompt->shown());
        EXPECT_FALSE(p.errors->shown());
        if (pad) p.keys->PadConnected(true);
        if (pad) p.Pad(engine::PadButton::DPadDown);
        else p.Key(KeyCode::Tab);
        ASSERT_NE(p.mw->menus->focus().node(), nullptr);
        EXPECT_TRUE(p.mw->menus->focus().node()->focused) << "a visible focus on the node";
        if (pad) p.Pad(engine::PadButton::South);
        else p.Key(KeyCode::Return);
        EXPECT_TRUE(p.Loading()) << "the map is worked without a pointer";
        p.mw->w.ExpectError("No SinglePlayerGameController");
    }
}

TEST(ResumePrompt, AsksFirstAndKeepsTheMapsKeysUntilAnswered) {
    PromptWorld p(Record());
    ASSERT_TRUE(p.prompt->shown());
    EXPECT_EQ(p.prompt->message->text, "You left level 2 in room 4 (run code AB2C),\nwith 62 health and 2 perks.\n"
                                       "Resume it there, or discard it and choose on the map?");
    EXPECT_EQ(p.mw->menus->curMenuType, MenuType::WORLD_MAP);
    EXPECT_EQ(p.mw->menus->focus().node(), nullptr);
    // Tab reaches the prompt's answers, not the map's nodes; nothing is picked until one is focused.
    p.Key(KeyCode::Return);
    EXPECT_TRUE(p.prompt->shown());
    p.Key(KeyCode::Tab);
    EXPECT_TRUE(p.prompt->resumeButton->focused);
    EXPECT_EQ(p.mw->menus->focus().node(), nullptr);
    p.Key(KeyCode::RightArrow);
    EXPECT_TRUE(p.prompt->discardButton->focused);
    p.Key(KeyCode::LeftArrow);
    p.Key(KeyCode::Return);
    // Resumed: its level starts as a press of its node would, with the record's session and room.
    EXPECT_FALSE(p.prompt->shown());
    EXPECT_TRUE(p.Loading());
    EXPECT_EQ(p.mw->menus->pressedLevel.nodeID, 1);
    ASSERT_TRUE(SinglePlayerLevelManager::resumeFrom.has_value());
    EXPECT_EQ(SinglePlayerLevelManager::resumeFrom->room, 3);
    EXPECT_EQ(SinglePlayerGameController::nextSessionName, "AB2C");
    EXPECT_TRUE(p.RecordOnDisk()) << "the level start reads it; the level's end removes it";
    p.mw->w.ExpectError("No SinglePlayerGameController");
}

// The question is modal: the pad's focus moves over its two answers, and neither back key quits
// the game beneath it (the record would stay, but the player asked for nothing).
TEST(ResumePrompt, ThePadAnswersAndBackNeitherQuitsNorDismisses) {
    PromptWorld p(Record());
    ASSERT_TRUE(p.prompt->shown());
    p.Key(KeyCode::Escape);
    p.keys->PadConnected(true);
    p.Pad(engine::PadButton::East);
    EXPECT_FALSE(p.mw->w.runtime().quitRequested());
    EXPECT_TRUE(p.prompt->shown());
    p.Pad(engine::PadButton::DPadDown);
    EXPECT_TRUE(p.prompt->resumeButton->focused);
    p.Pad(engine::PadButton::DPadDown);
    EXPECT_TRUE(p.prompt->discardButton->focused);
    EXPECT_FALSE(p.prompt->resumeButton->focused);
    p.Pad(engine::PadButton::South);
    EXPECT_FALSE(p.prompt->shown());
    EXPECT_FALSE(p.RecordOnDisk()) << "discarded";
    EXPECT_FALSE(p.Loading());
    // Answered, the keys work the map again: back over the map quits as before.
    p.Key(KeyCode::Escape);
    EXPECT_TRUE(p.mw->w.runtime().quitRequested());
}

TEST(ResumePrompt, DiscardRemovesTheRecordAndLeavesTheMap) {
    PromptWorld p(Record());
    ASSERT_TRUE(p.RecordOnDisk());
    p.prompt->discardButton->Click();
    EXPECT_FALSE(p.prompt->shown());
    EXPECT_FALSE(p.RecordOnDisk());
    EXPECT_FALSE(SinglePlayerLevelManager::resumeFrom.has_value());
    EXPECT_FALSE(p.Loading());
    EXPECT_EQ(p.mw->menus->curMenuType, MenuType::WORLD_MAP);
    EXPECT_FALSE(ResumePrompt::offered.has_value()) << "asked once";
}

// A record that does not read back is kept aside, never resumed, and the map says so once.
TEST(ResumePrompt, ADamagedRecordIsSetAsideAndSaidOnce) {
    const fs::path dir = fs::path(testing::TempDir()) / ("resume_damaged_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    SuspendRecord::directory = dir;
    std::ofstream(dir / SuspendRecord::kFileName) << R"({"format": 1, "gameVersion": )";
    std::string problem;
    {
        testing_support::HeadlessWorld log; // catches the warning line
        EXPECT_FALSE(SuspendRecord::Load(&problem).has_value());
        EXPECT_TRUE(log.SawLine("cannot be resumed (it is malformed JSON")) << "one warning";
    }
    EXPECT_FALSE(fs::exists(dir / SuspendRecord::kFileName));
    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir))
        aside += e.path().filename().string().rfind("suspend.json.damaged-", 0) == 0;
    EXPECT_EQ(aside, 1);
    EXPECT_NE(problem.find("could not be read back"), std::string::npos) << problem;
    EXPECT_NE(problem.find("suspend.json.damaged-"), std::string::npos) << problem;
    SuspendRecord::directory.clear();
    fs::remove_all(dir);

    PromptWorld p(std::nullopt, problem);
    EXPECT_FALSE(p.prompt->shown());
    EXPECT_TRUE(p.errors->shown());
    EXPECT_TRUE(ResumePrompt::unreadable.empty()) << "said once";
}

} // namespace
