/*
 * Checks which events each analytics call produces and which of them reach the outgoing queue. A
 * call is noted in the recent events, and a record goes into the queue only if consent is Yes and,
 * for the attribution service, its client has started. The payload tests therefore read the recent
 * events and need no consent, while the queue tests set the consent first. The fixture supplies
 * the store, the queue and a fixed clock, and resets the shared static state around each test.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnalyticsFixture.h"

namespace {

using Answer = AnalyticsConsent::Answer;
using nlohmann::json;

// Gives the recent events in the same "service:name" form as QueuedNames, but whether or not they
// were queued.
std::vector<std::string> RecentNames() {
    std::vector<std::string> names;
    for (const auto& e : AnalyticsManager::RecentEvents()) names.push_back(e.service + ":" + e.name);
    return names;
}

class Analytics : public AnalyticsFixture {};

TEST_F(Analytics, CustomEventsCarryTheAppVersion) {
    AnalyticsManager::CustomEvent("bare");
    // Widening 0.5166667f directly to double would give a value with further digits, unequal to
    // the literal 0.5166667. The event has to carry the float's shortest decimal text instead.
    AnalyticsManager::CustomEvent("withValues", {{"nodeID", 3}, {"duration", 0.5166667f}});
    const auto& events = AnalyticsManager::RecentEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].data, json({{"appVersion", BREACHLINE_VERSION}}));
    EXPECT_EQ(events[1].data, json({{"nodeID", 3}, {"duration", 0.5166667}, {"appVersion", BREACHLINE_VERSION}}))
        << "a float reads back as its own short text";
}

TEST_F(Analytics, MilestonesOfAWholeLevel) {
    AnalyticsManager::LevelAttemptStarted(3);
    AnalyticsManager::LevelAttemptOver(3, 0.5f);
    AnalyticsManager::AchievedLevel(3);
    // Each milestone gives two attribution events and then one analytics event, so the three calls
    // fill indexes 0-2, 3-5 and 6-8.
    EXPECT_EQ(RecentNames(), (std::vector<std::string>{
                                 "attribution:ContentView", "attribution:Level Started", "analytics:LevelAttemptStarted",
                                 "attribution:ContentView", "attribution:Level Failed", "analytics:LevelAttemptOver",
                                 "attribution:LevelAchieved", "attribution:Level Complete", "analytics:LevelAchieved"}));
    const auto& e = AnalyticsManager::RecentEvents();
    EXPECT_EQ(e[0].data, json({{"contentType", "LevelAttemptStarted"}, {"contentId", "3"}}));
    // Attribution payloads carry no appVersion; it is added to the analytics events alone. Numbers
    // in the milestones are sent as text.
    EXPECT_EQ(e[1].data, json({{"Level Number", "3"}}));
    EXPECT_EQ(e[2].data, json({{"Level", "3"}, {"appVersion", BREACHLINE_VERSION}}));
    EXPECT_EQ(e[3].data, json({{"contentType", "LevelAttemptOver"}, {"contentId", "3"}, {"content", "0.5"}}));
    EXPECT_EQ(e[5].data, json({{"Level", "3"}, {"Progress", "0.5"}, {"appVersion", BREACHLINE_VERSION}}));
    EXPECT_EQ(e[6].data, json({{"level", "3"}}));
    EXPECT_EQ(e[8].data, json({{"Level Number", "3"}, {"appVersion", BREACHLINE_VERSION}}));
}

TEST_F(Analytics, OnlyAFailedLevelSendsLevelFailed) {
    struct Case {
        float progress;
        bool failed;
    };
    // The cases close in on the limit: 0.985 still counts as failed and 0.99 does not.
    for (const Case c : {Case{0.0f, true}, Case{0.985f, true}, Case{0.99f, false}, Case{1.0f, false}}) {
        AnalyticsManager::ClearRecentEvents();
        AnalyticsManager::LevelAttemptOver(1, c.progress);
        const std::vector<std::string> names = RecentNames();
        EXPECT_EQ(std::count(names.begin(), names.end(), "attribution:Level Failed"), c.failed ? 1 : 0) << c.progress;
        // The analytics event comes last whether or not the level failed.
        EXPECT_EQ(names.back(), "analytics:LevelAttemptOver");
    }
}

TEST_F(Analytics, OfferedOperations) {
    struct Case {
        std::function<void()> call;
        std::string attribution;
        json attributionValues;
        std::string custom;
        json customValues; // without appVersion
    };
    // Attribution values are text throughout, while the three duration events keep a number on the
    // analytics side: 1.5f goes out as "1.5" to one and as 1.5 to the other.
    const Case cases[] = {
        {[] { AnalyticsManager::PromptedTerms(); }, "ContentView", {{"contentType", "terms of service prompt"}},
         "ContentView", {{"contentType", "terms of service prompt"}}},
        {[] { AnalyticsManager::AcceptedTerms(); }, "ContentView", {{"contentType", "accepted terms of service"}},
         "ContentView", {{"contentType", "accepted terms of service"}}},
        {[] { AnalyticsManager::Subscribed("EUR", 4.99); }, "Subscribe", {{"currency", "EUR"}, {"revenue", "4.99"}},
         "Subscribe", {{"currency", "EUR"}, {"revenue", "4.99"}}},
        {[] { AnalyticsManager::Purchased("USD", 0.5, 3); }, "Purchase",
         {{"currency", "USD"}, {"revenue", "0.5"}, {"quantity", "3"}}, "Purchase",
         {{"currency", "USD"}, {"revenue", "0.5"}, {"quantity", "3"}}},
        {[] { AnalyticsManager::TutorialStep("move", "first room", false); }, "TutorialCompletion",
         {{"tutorialId", "move"}, {"content", "first room"}, {"success", "False"}}, "TutorialCompletion",
         {{"tutorialId", "move"}, {"content", "first room"}, {"success", "False"}}},
        {[] { AnalyticsManager::PassedConnect(1.5f); }, "ContentView",
         {{"contentType", "passed connection step"}, {"duration", "1.5"}}, "Connected", {{"duration", 1.5}}},
        {[] { AnalyticsManager::PassedLogin(2.25f); }, "ContentView",
         {{"contentType", "passed login step"}, {"duration", "2.25"}}, "LoggedIn", {{"duration", 2.25}}},
        {[] { AnalyticsManager::RetrievedGameState(0.75f); }, "ContentView",
         {{"contentType", "retrieved game state"}, {"duration", "0.75"}}, "RetrievedGameState", {{"duration", 0.75}}},
    };
    for (const Case& c : cases) {
        AnalyticsManager::ClearRecentEvents();
        c.call();
        const auto& e = AnalyticsManager::RecentEvents();
        ASSERT_EQ(e.size(), 2u) << c.custom;
        EXPECT_EQ(e[0].service, "attribution");
        EXPECT_EQ(e[0].name, c.attribution);
        EXPECT_EQ(e[0].data, c.attributionValues) << c.custom;
        EXPECT_EQ(e[1].service, "analytics");
        EXPECT_EQ(e[1].name, c.custom);
        // The table leaves appVersion out, so it is added to a copy here before the comparison.
        json expected = c.customValues;
        expected["appVersion"] = BREACHLINE_VERSION;
        EXPECT_EQ(e[1].data, expected) << c.custom;
    }
}

TEST_F(Analytics, NothingIsQueuedWithoutAYes) {
    // Started first so that consent is the only thing holding attribution records back; otherwise
    // they would be missing for another reason.
    StartAttribution();
    for (const Answer answer : {Answer::NotAsked, Answer::No}) {
        AnalyticsConsent::Set(answer);
        AnalyticsManager::LevelAttemptStarted(0);
        AnalyticsManager::CustomEvent("graphicsDeviceMemory", {{"Memory", 512}});
        EXPECT_EQ(queue.size(), 0u) << AnalyticsConsent::Text(answer);
    }
    AnalyticsConsent::Set(Answer::Yes);
    EXPECT_EQ(store.GetString(AnalyticsConsent::kKey, ""), "yes");
    AnalyticsManager::LevelAttemptStarted(0);
    EXPECT_EQ(QueuedNames(), (std::vector<std::string>{"attribution:ContentView", "attribution:Level Started",
                                                       "analytics:LevelAttemptStarted"}));
    // The newest record is the analytics one, as it follows its two attribution events. Its time
    // comes from the fixture's fixed clock.
    const AnalyticsRecord last = queue.Snapshot().back();
    EXPECT_EQ(last.values, json({{"Level", "0"}, {"appVersion", BREACHLINE_VERSION}}));
    EXPECT_EQ(last.time, "2026-01-02T03:04:05.006Z");
    EXPECT_EQ(last.line.find(kKey), std::string::npos) << "the developer key never goes into the queue";

    // A no later empties what was queued and stops queueing.
    AnalyticsConsent::Set(Answer::No);
    EXPECT_EQ(queue.size(), 0u);
    AnalyticsManager::LevelAttemptOver(0, 1.0f);
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_EQ(AnalyticsConsent::Get(), Answer::No);
}

TEST_F(Analytics, AttributionWaitsForItsStart) {
    AnalyticsConsent::Set(Answer::Yes);
    // Consent is given but the client is not started, so the attribution half of the milestone is
    // not queued and is not made up for later.
    AnalyticsManager::LevelAttemptStarted(2);
    EXPECT_EQ(QueuedNames(), (std::vector<std::string>{"analytics:LevelAttemptStarted"}));

    // A key that is not the one set, or not well formed, does not start the client.
    AttributionClient::SetAppId("game.breachline.test");
    // Here the key passed to Init matches the one set and fails only on its form; below, a
    // well-formed key fails because it differs from the one set.
    AttributionClient::SetDeveloperKey("short");
    EXPECT_FALSE(AttributionClient::Init("short", "Attribution"));
    AttributionClient::SetDeveloperKey(kKey);
    EXPECT_FALSE(AttributionClient::Init("OtherKey0123456789abcd", "Attribution"));
    EXPECT_FALSE(AttributionClient::IsStarted());

    StartAttribution();
    EXPECT_EQ(AttributionClient::CallbackReceiver(), "Attribution");
    // Drops the record from before the start, so that the list below holds only the new milestone.
    queue.Clear();
    AnalyticsManager::AchievedLevel(2);
    EXPECT_EQ(QueuedNames(), (std::vector<std::string>{"attribution:LevelAchieved", "attribution:Level Complete",
                                                       "analytics:LevelAchieved"}));
}

// Parsing is case-sensitive, and "not asked" does not parse although Text produces it: only a real
// answer can be read back. No store is needed, so this test does without the fixture.
TEST(AnalyticsConsentText, ParsesOnlyYesAndNo) {
    EXPECT_EQ(AnalyticsConsent::Parse("yes"), Answer::Yes);
    EXPECT_EQ(AnalyticsConsent::Parse("no"), Answer::No);
    for (const char* bad : {"", "Yes", "maybe", "not asked"}) EXPECT_FALSE(AnalyticsConsent::Parse(bad)) << bad;
    EXPECT_STREQ(AnalyticsConsent::Text(Answer::NotAsked), "not asked");
}

} // namespace
