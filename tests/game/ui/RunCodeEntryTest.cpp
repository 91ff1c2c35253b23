/*
 * Checks how a player enters a four-character run code on the map and starts a level with it. A
 * test opens the panel, fills the slots with Step or SetCode, picks a level with StepLevel and
 * calls Play; an accepted code ends up in nextSessionName and the level in the controller's
 * pressedLevel, while a refusal shows its reason in the message text. The last test needs no world
 * and puts the code rule to Util directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Time.h"
#include "game/ui/MenuWorld.h"
#include "progression/LevelNode.h"
#include "services/Util.h"
#include "session/SinglePlayerGameController.h"
#include "ui/HiddenUnderPanels.h"
#include "ui/ModalPrompt.h"
#include "ui/RunCodeEntry.h"
#include "ui/Text.h"

using menu_world::MenuWorld;

namespace {

// The map's code panel with its texts, and level nodes 0..3 of which the first `playable` can be
// played.
struct CodeWorld {
    MenuWorld m;
    RunCodeEntry* entry = nullptr;
    engine::Text* message = nullptr;
    engine::Text* level = nullptr;
    explicit CodeWorld(int playable) {
        // levelReached is the highest playable node id, counted from 0: three playable levels give
        // 2, so nodes 0 to 2 can be played and node 3 cannot.
        m.data.levelReached = playable - 1;
        // Created from 3 down to 0, so the level order the tests expect differs from creation
        // order.
        for (int id = 3; id >= 0; --id) {
            LevelNode* node = m.w.Create("Node")->AddComponent<LevelNode>();
            node->level.nodeID = id;
        }
        engine::GameObject* holder = m.w.Create("PlayCode");
        entry = holder->AddComponent<RunCodeEntry>();
        entry->panel = engine::Handle<engine::GameObject>(m.w.Create("Panel", holder));
        message = m.w.Create("Message", holder)->AddComponent<engine::Text>();
        level = m.w.Create("Level", holder)->AddComponent<engine::Text>();
        entry->messageText = engine::Handle<engine::Text>(message);
        entry->levelText = engine::Handle<engine::Text>(level);
        for (int i = 0; i < RunCodeEntry::kLength; ++i)
            entry->slotTexts.emplace_back(m.w.Create("Slot", holder)->AddComponent<engine::Text>());
        m.w.Step();
        // The name is static and outlives each world; it is emptied after the first frame so that
        // a test finding it filled knows Play did it.
        SinglePlayerGameController::nextSessionName.clear();
    }
    ~CodeWorld() { SinglePlayerGameController::nextSessionName.clear(); }
};

// The characters form a ring, A to Z, then 0 to 9, then A again. Blank lies outside it: slot 3
// goes from blank back to 9, and the step forward gives A, not blank.
TEST(RunCodeEntry, CharactersStepThroughLettersAndDigitsFromBlank) {
    CodeWorld c(1);
    EXPECT_FALSE(c.entry->IsOpen());
    c.entry->Open();
    EXPECT_TRUE(c.entry->IsOpen());
    EXPECT_EQ(c.entry->Code(), "    ");
    c.entry->Step(0, 1);   // blank -> A
    c.entry->Step(1, -1);  // blank -> 9
    c.entry->Step(2, -1);
    c.entry->Step(2, -1);  // 9 -> 8
    c.entry->Step(3, -1);
    c.entry->Step(3, 1);   // 9 -> A (wraps)
    EXPECT_EQ(c.entry->Code(), "A98A");
    EXPECT_EQ(c.entry->slotTexts[1].Get()->text, "9");
    // The lower-case x is not taken and the fourth character is absent, so both slots turn blank:
    // a space in Code(), an underscore on screen.
    c.entry->SetCode("Z9x");
    EXPECT_EQ(c.entry->Code(), "Z9  ");
    EXPECT_EQ(c.entry->slotTexts[2].Get()->text, "_");
    c.entry->Step(0, 1); // Z -> 0
    EXPECT_EQ(c.entry->Code(), "09  ");
}

// The map's title is not left peeking over the edge of the code panel or of a question.
TEST(RunCodeEntry, TheMapTitleStepsAsideWhileThePanelOrAQuestionIsUp) {
    CodeWorld c(1);
    engine::GameObject* titleObject = c.m.w.Create("Title");
    engine::Text* title = titleObject->AddComponent<engine::Text>();
    titleObject->AddComponent<HiddenUnderPanels>()->panels.push_back(c.entry->panel);
    engine::GameObject* question = c.m.w.Create("Question");
    question->AddComponent<ModalPrompt>();
    // Switched off before the first frame, as an active question would already hide the title. It
    // is not in the title's panels list, unlike the code panel, yet it has to hide the title too.
    question->SetActive(false);
    c.m.w.Step();
    EXPECT_TRUE(title->enabled());
    c.entry->Open();
    c.m.w.Step();
    EXPECT_FALSE(title->enabled());
    c.entry->Close();
    c.m.w.Step();
    EXPECT_TRUE(title->enabled());
    question->SetActive(true);
    c.m.w.Step();
    EXPECT_FALSE(title->enabled());
    question->SetActive(false);
    c.m.w.Step();
    EXPECT_TRUE(title->enabled());
}

// "AB" leaves slots 2 and 3 blank; the reason names the first of them, counting from 1, hence
// character 3.
TEST(RunCodeEntry, AnIncompleteCodeIsRefusedWithTheReasonAndStartsNothing) {
    CodeWorld c(2);
    c.entry->Open();
    c.entry->SetCode("AB");
    EXPECT_FALSE(c.entry->Play());
    EXPECT_EQ(c.message->text, "Not a run code: character 3 is blank");
    EXPECT_TRUE(c.entry->IsOpen());
    EXPECT_TRUE(SinglePlayerGameController::nextSessionName.empty());
    EXPECT_EQ(c.m.menus->curMenuType, MenuType::WORLD_MAP); // still on the map: no level was pressed
    // The code is now "ABA ", still incomplete, but the message goes at the change and not at the
    // next Play.
    c.entry->Step(2, 1);
    EXPECT_EQ(c.message->text, ""); // a change clears the refusal
}

// Labels are the node id plus one. From LEVEL 3 the steps go to 1, back round to 3, then to 2, so
// Play presses node 1.
TEST(RunCodeEntry, AValidCodeStartsTheChosenPlayableLevelWithThatSessionName) {
    CodeWorld c(3); // levels 1 to 3 playable
    c.entry->Open();
    EXPECT_EQ(c.level->text, "LEVEL 3"); // the highest playable first
    c.entry->StepLevel(1);               // wraps to the first
    EXPECT_EQ(c.level->text, "LEVEL 1");
    c.entry->StepLevel(-1);
    c.entry->StepLevel(-1);
    EXPECT_EQ(c.level->text, "LEVEL 2");
    c.entry->SetCode("AB3C");
    ASSERT_TRUE(c.entry->Play());
    EXPECT_FALSE(c.entry->IsOpen());
    EXPECT_EQ(SinglePlayerGameController::nextSessionName, "AB3C");
    EXPECT_EQ(c.m.menus->pressedLevel.nodeID, 1);
}

// The reason covers the first fault found, and a wrong length is reported as such. It depends on
// position: character 1 must be a capital letter, while character 3 may also be a digit. "AB 3"
// gives the same words the panel shows after "Not a run code: ".
TEST(RunCodeEntry, TheCommandLineAndTheMapShareOneReason) {
    struct Case {
        const char* name;
        const char* problem;
    } cases[] = {
        {"AB3C", ""},
        {"ZZ99", ""},
        {"AB 3", "character 3 is blank"},
        {"ab3c", "character 1 ('a') is not a capital letter"},
        {"AB-C", "character 3 is not a capital letter or a digit"},
        {"AB3", "it has 3 characters; a code has 4"},
        {"AB3CD", "it has 5 characters; a code has 4"},
        {"", "it has 0 characters; a code has 4"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(Util::SessionNameProblem(k.name), k.problem) << k.name;
        // A name is valid exactly when its reason is empty, so the two functions cannot drift
        // apart on these cases.
        EXPECT_EQ(Util::IsValidSessionName(k.name), std::string(k.problem).empty()) << k.name;
    }
}

} // namespace
