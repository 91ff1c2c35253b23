// The shipped options and feedback menus as a player presses them: the analytics switch and its list
// of what would be sent, the feedback buttons reaching the mail client and the browser, and the
// resume question taking the keys while it asks.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameTypes.h"
#include "animation/AnimatorControllerLibrary.h"
#include "content/ContentProject.h"
#include "content/TemplateLibrary.h"
#include "content/TypeRegistry.h"
#include "core/GameObject.h"
#include "core/Runtime.h"
#include "game/services/AnalyticsFixture.h"
#include "platform/UrlOpener.h"
#include "progression/IGameData.h"
#include "progression/MemoryGameData.h"
#include "services/AnalyticsConsentPrompt.h"
#include "services/Emailer.h"
#include "services/FeedbackButtons.h"
#include "services/ProductSettings.h"
#include "services/SocialPrize.h"
#include "support/HeadlessWorld.h"
#include "ui/AnalyticsSwitch.h"
#include "ui/Menus.h"
#include "ui/ModalPrompt.h"
#include "ui/ResumePrompt.h"
#include "ui/Text.h"

namespace {

// The menus' templates from the shipped content, over an in-memory store and queue.
class ShippedMenus : public AnalyticsFixture {
protected:
    ShippedMenus() : library(std::string(BREACHLINE_SOURCE_DIR) + "/content", registry), controllers(library.contentRoot()) {
        RegisterGameTypes(registry);
        previous_ = engine::TemplateLibrary::Current();
        engine::TemplateLibrary::SetCurrent(&library);
        engine::AnimatorControllerLibrary::SetCurrent(&controllers);
        engine::ContentProject::LoadLayers(library.contentRoot());
        IGameData::Install(&data);
    }
    ~ShippedMenus() override {
        IGameData::Install(nullptr);
        engine::AnimatorControllerLibrary::SetCurrent(nullptr);
        engine::TemplateLibrary::SetCurrent(previous_);
    }

    // The caption a button shows (its first text), so a test reads the control a player would.
    static std::string Caption(const engine::Button* button) {
        const engine::Text* text = button ? button->gameObject().GetComponentInChildren<engine::Text>(true) : nullptr;
        return text ? text->text : "<none>";
    }
    static bool Shown(const engine::Button* button) { return button && button->gameObject().activeInHierarchy(); }

    engine::TypeRegistry registry;
    engine::TemplateLibrary library;
    engine::AnimatorControllerLibrary controllers;
    MemoryGameData data;
    testing_support::HeadlessWorld world;

private:
    engine::TemplateLibrary* previous_ = nullptr;
};

TEST_F(ShippedMenus, TheOptionsSwitchChangesTheAnswerAtOnceAndListsWhatWouldBeSent) {
    engine::GameObject* root = library.Instantiate("Prefabs/SinglePlayer/UI/Menus/OptionsMenu");
    ASSERT_NE(root, nullptr);
    auto* menu = root->GetComponent<MenuOptions>();
    auto* sw = root->GetComponent<AnalyticsSwitch>();
    ASSERT_NE(sw, nullptr);
    menu->OpenMenu();
    world.Advance(0.5);
    engine::Button* on = sw->onButton.Get();
    engine::Button* off = sw->offButton.Get();
    engine::GameObject* panel = sw->listPanel.Get();
    ASSERT_TRUE(on && off && panel && sw->listButton.Get() && sw->closeListButton.Get() && sw->listText.Get());
    EXPECT_EQ(Caption(on), "ANALYTICS: ON");
    EXPECT_EQ(Caption(off), "ANALYTICS: OFF");

    // Not asked yet reads as off: nothing goes until a yes.
    EXPECT_TRUE(Shown(off));
    EXPECT_FALSE(Shown(on));
    EXPECT_FALSE(panel->activeInHierarchy());
    AnalyticsManager::LevelAttemptStarted(1);
    EXPECT_EQ(queue.size(), 0u);

    off->Click();
    EXPECT_EQ(AnalyticsConsent::Get(), AnalyticsConsent::Answer::Yes);
    EXPECT_EQ(store.GetString(AnalyticsConsent::kKey, ""), "yes");
    EXPECT_TRUE(Shown(on));
    EXPECT_FALSE(Shown(off));
    AnalyticsManager::LevelAttemptOver(2, 0.5f);
    ASSERT_EQ(queue.size(), 1u);

    sw->listButton->Click();
    EXPECT_TRUE(panel->activeInHierarchy());
    const std::string& list = sw->listText->text;
    EXPECT_EQ(list, AnalyticsConsentPrompt::WhatWouldBeSent()) << "the same list as the first-start question";
    EXPECT_NE(list.find("Waiting to be sent (1):"), std::string::npos) << list;
    EXPECT_NE(list.find("LevelAttemptOver"), std::string::npos) << list;
    EXPECT_EQ(sw->answerText->text, "Your answer now: yes");

    // Off empties the queue, and the open list says so.
    on->Click();
    EXPECT_EQ(AnalyticsConsent::Get(), AnalyticsConsent::Answer::No);
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_NE(sw->listText->text.find("Nothing is waiting to be sent."), std::string::npos) << sw->listText->text;
    EXPECT_EQ(sw->answerText->text, "Your answer now: no");
    EXPECT_TRUE(Shown(off));
    AnalyticsManager::LevelAttemptOver(2, 0.5f);
    EXPECT_EQ(queue.size(), 0u);

    sw->closeListButton->Click();
    EXPECT_FALSE(panel->activeInHierarchy());

    // An answer given elsewhere (the first-start question) shows on the next frame.
    AnalyticsConsent::Set(AnalyticsConsent::Answer::Yes);
    world.Step();
    EXPECT_TRUE(Shown(on));

    // Closing the menu with the list up (the back key) takes the list down too.
    sw->listButton->Click();
    menu->CloseMenu();
    world.Step();
    EXPECT_FALSE(panel->activeInHierarchy());
}

TEST_F(ShippedMenus, EachFeedbackButtonOpensItsLink) {
    std::vector<std::string> urls;
    const engine::UrlOpener opener([&urls](const std::vector<std::string>& argv) {
        urls.push_back(argv.back());
        return true;
    });
    engine::UrlOpener::SetCurrent(&opener);
    ProductSettings settings;
    settings.supportAddress = "support@breachline.game";
    ProductSettings::SetCurrent(settings);
    Emailer::deviceModel = [] { return std::string("Test Phone"); };
    Emailer::operatingSystem = [] { return std::string("Test OS"); };
    engine::GameObject* services = world.Create("Feedback");
    services->AddComponent<Emailer>()->subject = "Breachline feedback";
    auto* social = services->AddComponent<SocialPrize>();
    social->urlDiscord = "https://discord.example/breachline";
    social->urlReddit = "https://reddit.example/r/breachline";

    engine::GameObject* root = library.Instantiate("Prefabs/SinglePlayer/UI/Menus/FeedbackMenu");
    ASSERT_NE(root, nullptr);
    root->GetComponent<MenuFeedback>()->OpenMenu();
    world.Advance(0.5);
    auto* buttons = root->GetComponent<FeedbackButtons>();
    ASSERT_NE(buttons, nullptr);

    struct Case {
        engine::Handle<engine::Button> button;
        const char* caption;
        std::string url; // what the press opens (the start of it for the mail)
    };
    const Case cases[] = {
        {buttons->mailButton, "WRITE TO US", "mailto:support@breachline.game?subject=Breachline%20feedback&body="},
        {buttons->facebookButton, "FACEBOOK", social->FacebookUrl()},
        {buttons->twitterButton, "TWITTER", social->urlTwitter},
        {buttons->youtubeButton, "YOUTUBE", social->urlYoutube},
        {buttons->discordButton, "DISCORD", social->urlDiscord},
        {buttons->redditButton, "REDDIT", social->urlReddit},
        {buttons->instagramButton, "INSTAGRAM", social->urlInstagram},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        engine::Button* b = c.button.Get();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(Caption(b), c.caption);
        EXPECT_TRUE(Shown(b));
        urls.clear();
        b->Click();
        world.Advance(0.1); // the Facebook page opens after a short delay
        ASSERT_EQ(urls.size(), 1u);
        EXPECT_EQ(urls[0].substr(0, c.url.size()), c.url);
    }

    Emailer::deviceModel = nullptr;
    Emailer::operatingSystem = nullptr;
    ProductSettings::SetCurrent({});
    engine::UrlOpener::SetCurrent(nullptr);
}

// The map's resume question is modal as shipped: up, it is the prompt on top; without a run to
// offer, or gone, it is not.
TEST_F(ShippedMenus, TheResumeQuestionIsModalWhileItAsks) {
    SuspendRecord offer;
    offer.nodeId = 0;
    offer.sessionName = "AB2C";
    ResumePrompt::offered = offer;
    engine::GameObject* root = library.Instantiate("Prefabs/SinglePlayer/UI/ResumePrompt");
    ASSERT_NE(root, nullptr);
    world.Advance(0.1);
    ResumePrompt* prompt = root->GetComponent<ResumePrompt>();
    ASSERT_TRUE(prompt && prompt->shown());
    ModalPrompt* top = ModalPrompt::Top();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(&top->gameObject(), prompt->panel.Get());
    ResumePrompt::offered.reset();
    engine::Runtime::Destroy(root);
    world.Advance(0.1);
    EXPECT_EQ(ModalPrompt::Top(), nullptr);
}

} // namespace
