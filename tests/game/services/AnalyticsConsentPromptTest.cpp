/*
 * Checks when the consent question shows itself and what its buttons do. Each test panel is built
 * inactive, wired, then switched on for one frame, in which the prompt decides whether to stay
 * visible. The answer lives in the fixture's preference store, so a second panel in the same world
 * stands for a later start of the game.
 */
#include <gtest/gtest.h>

#include "AnalyticsFixture.h"
#include "services/AnalyticsConsentPrompt.h"
#include "support/HeadlessWorld.h"

namespace {

class ConsentPrompt : public AnalyticsFixture {
protected:
    struct Panel {
        engine::GameObject* root;
        AnalyticsConsentPrompt* prompt;
        engine::Button *yes, *no;
        engine::Text* list;
    };
    Panel Make(testing_support::HeadlessWorld& world) {
        Panel p{};
        p.root = world.Create("AnalyticsConsent");
        // Kept inactive until the buttons and the list are assigned, so the prompt does not start
        // with empty handles.
        p.root->SetActive(false);
        p.prompt = p.root->AddComponent<AnalyticsConsentPrompt>();
        p.yes = world.Create("Yes", p.root)->AddComponent<engine::Button>();
        p.no = world.Create("No", p.root)->AddComponent<engine::Button>();
        p.list = world.Create("List", p.root)->AddComponent<engine::Text>();
        p.prompt->yesButton = engine::Handle<engine::Button>(p.yes);
        p.prompt->noButton = engine::Handle<engine::Button>(p.no);
        p.prompt->sentList = engine::Handle<engine::Text>(p.list);
        p.root->SetActive(true);
        world.Step();
        return p;
    }
};

TEST_F(ConsentPrompt, AsksAtTheFirstStartAndRecordsTheAnswer) {
    testing_support::HeadlessWorld world;
    Panel first = Make(world);
    EXPECT_TRUE(first.root->activeSelf()) << "not asked yet: the question shows";
    EXPECT_NE(first.list->text.find("Nothing is waiting"), std::string::npos);
    first.yes->Click();
    EXPECT_EQ(AnalyticsConsent::Get(), AnalyticsConsent::Answer::Yes);
    EXPECT_FALSE(first.root->activeSelf());

    // Answered: a later start does not ask; the options can open it, listing what waits to go.
    Panel later = Make(world);
    EXPECT_FALSE(later.root->activeSelf());
    // Queued because the answer is Yes by now; this is the one record the list shows.
    AnalyticsManager::LevelAttemptOver(2, 0.5f);
    EXPECT_EQ(AnalyticsConsentPrompt::Instance(), later.prompt);
    later.prompt->Open();
    EXPECT_TRUE(later.root->activeSelf());
    EXPECT_NE(later.list->text.find("Waiting to be sent (1):"), std::string::npos) << later.list->text;
    EXPECT_NE(later.list->text.find("LevelAttemptOver"), std::string::npos);
    later.no->Click();
    EXPECT_EQ(AnalyticsConsent::Get(), AnalyticsConsent::Answer::No);
    // Answering No also discards what was still waiting.
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_FALSE(later.root->activeSelf());
}

} // namespace
