#pragma once
// The one place the game reports events through: custom events with a dictionary of values, and
// the level milestones. There is no analytics service behind it on this platform yet: events are
// kept in a short in-process record (tests and the run report read it) and written through the
// logging switch.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

class AnalyticsManager {
public:
    struct Event {
        std::string name;
        nlohmann::json data;
    };

    // Every event carries baseData ({"appVersion": ...}); without data, baseData itself is sent.
    static void CustomEvent(std::string_view customEventName, nlohmann::json eventData = nullptr);
    static void LevelAttemptStarted(int level);
    static void LevelAttemptOver(int level, float progress);
    // A world-map level passed; `level` is the number of levels passed before it.
    static void AchievedLevel(int level);

    static const nlohmann::json& baseData();
    // The most recent events, oldest first (at most kKeptEvents).
    static const std::vector<Event>& RecentEvents();
    static void ClearRecentEvents();
    static constexpr size_t kKeptEvents = 256;
};
