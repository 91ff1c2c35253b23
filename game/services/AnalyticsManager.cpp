#include "services/AnalyticsManager.h"

#include <fmt/format.h>

#include "services/Util.h"

namespace {
std::vector<AnalyticsManager::Event>& Events() {
    static std::vector<AnalyticsManager::Event> events;
    return events;
}
} // namespace

const nlohmann::json& AnalyticsManager::baseData() {
    static const nlohmann::json base = {{"appVersion", BREACHLINE_VERSION}};
    return base;
}

void AnalyticsManager::CustomEvent(std::string_view customEventName, nlohmann::json eventData) {
    nlohmann::json data = eventData.is_object() ? std::move(eventData) : nlohmann::json::object();
    for (auto& [k, v] : baseData().items())
        data[k] = v;
    Util::LogFormat("Analytics event {} {}", customEventName, data.dump());
    auto& events = Events();
    if (events.size() >= kKeptEvents) events.erase(events.begin());
    events.push_back(Event{std::string(customEventName), std::move(data)});
}

void AnalyticsManager::LevelAttemptStarted(int level) {
    CustomEvent("LevelAttemptStarted", {{"Level", std::to_string(level)}});
}

void AnalyticsManager::LevelAttemptOver(int level, float progress) {
    CustomEvent("LevelAttemptOver", {{"Level", std::to_string(level)}, {"Progress", fmt::format("{}", progress)}});
}

void AnalyticsManager::AchievedLevel(int level) { CustomEvent("Level Complete", {{"Level Number", level}}); }

const std::vector<AnalyticsManager::Event>& AnalyticsManager::RecentEvents() { return Events(); }
void AnalyticsManager::ClearRecentEvents() { Events().clear(); }
