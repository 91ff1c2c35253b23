/*
 * Turns game milestones into events and passes them to one exit, Deliver. A milestone fills the
 * shared attributionValues and hands them to AttributionClient, then sends its custom event, built
 * either from its own values or as a copy of the attribution ones. CustomEvent adds the base data.
 * Deliver tidies the numbers, logs, queues if the player agreed, and records the event. The shared
 * maps, the record and the outbox pointers have no lock here.
 */
#include "services/AnalyticsManager.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "services/AnalyticsConsent.h"
#include "services/AnalyticsQueue.h"
#include "services/AnalyticsSender.h"
#include "services/AttributionClient.h"
#include "services/Util.h"

namespace {
// A function-local static is built on first use, so an event reported during static initialisation
// still finds a constructed list.
std::vector<AnalyticsManager::Event>& Events() {
    static std::vector<AnalyticsManager::Event> events;
    return events;
}
// Both pointers are borrowed: AnalyticsOutbox owns the objects and resets these to null before it
// stops its sender.
AnalyticsQueue* g_queue = nullptr;
AnalyticsSender* g_sender = nullptr;

// Values the game reports as floats read back as the float's shortest text (0.5166667), not as the
// double nearest to it (0.5166667103767395).
void TidyFloats(nlohmann::json& values) {
    // Visits the top-level values only; floats inside nested objects or arrays keep their digits.
    for (auto& [key, v] : values.items()) {
        if (!v.is_number_float()) continue;
        const double d = v.get<double>();
        const auto f = static_cast<float>(d);
        // Only a double that a float holds exactly is rewritten. A double 0.1 fails the comparison
        // and stays as it is, NaN fails it because it never equals itself, and infinity is stopped
        // by isfinite.
        if (static_cast<double>(f) == d && std::isfinite(f)) v = std::stod(fmt::format("{}", f));
    }
}

// Numbers in attribution values are decimal text, as short as they read back exactly.
template <typename T> std::string Text(T value) { return fmt::format("{}", value); }
} // namespace

const nlohmann::json& AnalyticsManager::baseData() {
    static const nlohmann::json base = {{"appVersion", BREACHLINE_VERSION}};
    return base;
}

void AnalyticsManager::SetOutbox(AnalyticsQueue* queue, AnalyticsSender* sender) {
    g_queue = queue;
    g_sender = sender;
}
AnalyticsQueue* AnalyticsManager::Queue() { return g_queue; }
AnalyticsSender* AnalyticsManager::Sender() { return g_sender; }

std::string AnalyticsManager::UtcNow() {
    if (clock) return clock();
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    // The remainder is the part below one second: 1700000000123 ms leaves 123.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    // gmtime_r fills the local tm, so no static buffer is shared with other threads.
    gmtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024-01.
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
}

// Tidying comes first so that the log, the queue and the record all show the same numbers.
void AnalyticsManager::Deliver(std::string_view service, std::string_view name, nlohmann::json values, bool queueable) {
    TidyFloats(values);
    if (Util::LoggingOn())
        Util::LogFormat("{} event {} {}", service == kAttribution ? "Attribution" : "Analytics", name, values.dump());
    // Consent is read for each event, so a changed answer counts from the next event on.
    if (queueable && g_queue && AnalyticsConsent::Get() == AnalyticsConsent::Answer::Yes) {
        // The queue gets a copy because the values are moved into the record below.
        g_queue->Append(service, name, values, UtcNow());
        // Waking comes after the append, so the sender finds the new record when it looks.
        if (g_sender) g_sender->Wake();
    }
    auto& events = Events();
    // At 256 events the oldest goes before the new one is added, which keeps the record at its
    // limit.
    if (events.size() >= kKeptEvents) events.erase(events.begin());
    events.push_back(Event{std::string(name), std::move(values), std::string(service)});
}

void AnalyticsManager::CustomEvent(std::string_view customEventName, nlohmann::json eventData) {
    // Without values the base data itself goes; with them, the base data is added to them.
    nlohmann::json data = eventData.is_object() ? std::move(eventData) : nlohmann::json::object();
    // Base data is written last, so an "appVersion" given by the caller is replaced.
    for (auto& [k, v] : baseData().items()) data[k] = v;
    Deliver(kAnalytics, customEventName, std::move(data));
}

// Sends whatever attributionValues holds now, so the caller clears and fills it first.
void AnalyticsManager::SendAttribution(std::string_view name) { AttributionClient::TrackEvent(name, attributionValues); }

// Gives the analytics service the same values as the attribution event just sent. They are copied
// as strings, so a revenue of 4.99 arrives as the text "4.99". CustomEvent takes its own copy,
// which leaves analyticsValues without the base data.
void AnalyticsManager::CopyAttributionToCustom(std::string_view name) {
    analyticsValues = nlohmann::json::object();
    for (const auto& [k, v] : attributionValues) analyticsValues[k] = v;
    CustomEvent(name, analyticsValues);
}

void AnalyticsManager::LevelAttemptStarted(int level) {
    attributionValues.clear();
    attributionValues[AttributionClient::kContentType] = "LevelAttemptStarted";
    attributionValues[AttributionClient::kContentId] = Text(level);
    SendAttribution(AttributionClient::kContentView);
    // Cleared between the two events so the content keys of the first do not travel with the
    // second.
    attributionValues.clear();
    attributionValues["Level Number"] = Text(level);
    SendAttribution("Level Started");
    CustomEvent("LevelAttemptStarted", {{"Level", Text(level)}});
}

void AnalyticsManager::LevelAttemptOver(int level, float progress) {
    attributionValues.clear();
    attributionValues[AttributionClient::kContentType] = "LevelAttemptOver";
    attributionValues[AttributionClient::kContentId] = Text(level);
    attributionValues[AttributionClient::kContent] = Text(progress);
    SendAttribution(AttributionClient::kContentView);
    // An attempt at 0.99 or more counts as finished and sends no "Level Failed"; one at 0.5 sends
    // both attribution events.
    if (progress < 0.99f) {
        attributionValues.clear();
        attributionValues["Level Number"] = Text(level);
        SendAttribution("Level Failed");
    }
    CustomEvent("LevelAttemptOver", {{"Level", Text(level)}, {"Progress", Text(progress)}});
}

void AnalyticsManager::AchievedLevel(int level) {
    attributionValues.clear();
    attributionValues[AttributionClient::kLevel] = Text(level);
    SendAttribution(AttributionClient::kLevelAchieved);
    attributionValues.clear();
    attributionValues["Level Number"] = Text(level);
    SendAttribution("Level Complete");
    // The custom event shares the attribution event's name but carries only the level number and
    // the base data.
    CustomEvent(AttributionClient::kLevelAchieved, {{"Level Number", Text(level)}});
}

void AnalyticsManager::PromptedTerms() {
    attributionValues.clear();
    attributionValues[AttributionClient::kContentType] = "terms of service prompt";
    SendAttribution(AttributionClient::kContentView);
    CopyAttributionToCustom(AttributionClient::kContentView);
}

void AnalyticsManager::AcceptedTerms() {
    attributionValues.clear();
    attributionValues[AttributionClient::kContentType] = "accepted terms of service";
    SendAttribution(AttributionClient::kContentView);
    CopyAttributionToCustom(AttributionClient::kContentView);
}

void AnalyticsManager::Subscribed(std::string_view currencyCode, double revenue) {
    attributionValues.clear();
    attributionValues[AttributionClient::kCurrency] = std::string(currencyCode);
    attributionValues[AttributionClient::kRevenue] = Text(revenue);
    SendAttribution(AttributionClient::kSubscribe);
    CopyAttributionToCustom(AttributionClient::kSubscribe);
}

void AnalyticsManager::Purchased(std::string_view currencyCode, double revenue, int quanity) {
    attributionValues.clear();
    attributionValues[AttributionClient::kCurrency] = std::string(currencyCode);
    attributionValues[AttributionClient::kRevenue] = Text(revenue);
    attributionValues[AttributionClient::kQuantity] = Text(quanity);
    SendAttribution(AttributionClient::kPurchase);
    CopyAttributionToCustom(AttributionClient::kPurchase);
}

void AnalyticsManager::TutorialStep(std::string_view id, std::string_view content, bool success) {
    attributionValues.clear();
    attributionValues[AttributionClient::kTutorialId] = std::string(id);
    attributionValues[AttributionClient::kContent] = std::string(content);
    // The map holds strings only, so the flag goes as text.
    attributionValues[AttributionClient::kSuccess] = success ? "True" : "False";
    SendAttribution(AttributionClient::kTutorialCompletion);
    CopyAttributionToCustom(AttributionClient::kTutorialCompletion);
}

namespace {
// Common body of the three timed steps. It calls AttributionClient directly because
// SendAttribution is private to the class. The duration goes to attribution as text but to
// analytics as a number, which is why the values are not simply copied across.
void TimedStep(const char* contentType, const char* customName, float seconds) {
    auto& values = AnalyticsManager::attributionValues;
    values.clear();
    values[AttributionClient::kContentType] = contentType;
    values["duration"] = Text(seconds);
    AttributionClient::TrackEvent(AttributionClient::kContentView, values);
    AnalyticsManager::analyticsValues = {{"duration", seconds}};
    AnalyticsManager::CustomEvent(customName, AnalyticsManager::analyticsValues);
}
} // namespace

void AnalyticsManager::PassedConnect(float connectionTime) { TimedStep("passed connection step", "Connected", connectionTime); }
void AnalyticsManager::PassedLogin(float loginTime) { TimedStep("passed login step", "LoggedIn", loginTime); }
void AnalyticsManager::RetrievedGameState(float loginTime) {
    TimedStep("retrieved game state", "RetrievedGameState", loginTime);
}

// This is the live list, not a copy: the next event changes it and can invalidate references to
// its elements.
const std::vector<AnalyticsManager::Event>& AnalyticsManager::RecentEvents() { return Events(); }
void AnalyticsManager::ClearRecentEvents() { Events().clear(); }
