#pragma once
// The one place the game reports events through: custom events with a dictionary of values for the
// analytics service, and, for the level milestones and the offered operations below, events for the
// attribution client as well.
//
// Where they go: every event is kept in a short in-process record (tests and the run report read
// it) and written through the logging switch. Only once the player has said yes to analytics
// (AnalyticsConsent) is it appended to the outbox, the queue in the data directory that a
// background sender empties (AnalyticsQueue, AnalyticsSender). Before the answer, and after a no,
// nothing is queued and nothing leaves the game.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

class AnalyticsQueue;
class AnalyticsSender;

class AnalyticsManager {
public:
    static constexpr const char* kAnalytics = "analytics";
    static constexpr const char* kAttribution = "attribution";

    struct Event {
        std::string name;
        nlohmann::json data;
        std::string service = kAnalytics;
    };

    // Every custom event carries baseData ({"appVersion": ...}); without data, baseData itself.
    static void CustomEvent(std::string_view customEventName, nlohmann::json eventData = nullptr);

    // Level milestones.
    static void LevelAttemptStarted(int level);
    static void LevelAttemptOver(int level, float progress);
    // A world-map level passed; `level` is the number of levels passed before it.
    static void AchievedLevel(int level);

    // Offered for the menus and services to come; the game does not call them yet.
    static void PromptedTerms();
    static void AcceptedTerms();
    static void Subscribed(std::string_view currencyCode, double revenue);
    static void Purchased(std::string_view currencyCode, double revenue, int quanity);
    static void TutorialStep(std::string_view id, std::string_view content, bool success);
    static void PassedConnect(float connectionTime);
    static void PassedLogin(float loginTime);
    static void RetrievedGameState(float loginTime);

    static const nlohmann::json& baseData();
    // Reused for every attribution event and every copied custom event; cleared before each use.
    static inline std::map<std::string, std::string, std::less<>> attributionValues;
    static inline nlohmann::json analyticsValues = nlohmann::json::object();

    // An event leaving the game for `service`: recorded, logged, and queued when the player agreed
    // (and `queueable`, which the attribution client clears until it has started).
    static void Deliver(std::string_view service, std::string_view name, nlohmann::json values, bool queueable = true);

    // Where agreed events go; null for none (a test world, the content tools).
    static void SetOutbox(AnalyticsQueue* queue, AnalyticsSender* sender);
    static AnalyticsQueue* Queue();
    static AnalyticsSender* Sender();
    // The time stamped on queued events: UTC now, "YYYY-MM-DDTHH:MM:SS.mmmZ" (tests set their own).
    static inline std::function<std::string()> clock;
    static std::string UtcNow();

    // The most recent events of both services, oldest first (at most kKeptEvents).
    static const std::vector<Event>& RecentEvents();
    static void ClearRecentEvents();
    static constexpr size_t kKeptEvents = 256;

private:
    static void SendAttribution(std::string_view name);
    static void CopyAttributionToCustom(std::string_view name);
};
