/*
 * Holds the attribution client's state in one static object and turns tracked values into JSON for
 * AnalyticsManager. The key and package id have to be set before Init(), which compares its
 * argument with the stored key and only then marks the client started.
 */
#include "services/AttributionClient.h"

#include "core/Log.h"
#include "services/AnalyticsManager.h"

namespace {
struct State {
    std::string key, appId, receiver;
    bool started = false;
};
State& S() {
    static State state;
    return state;
}
} // namespace

bool AttributionClient::IsValidDeveloperKey(std::string_view key) {
    if (key.size() != kDeveloperKeyLength) return false;
    for (char c : key)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

void AttributionClient::SetDeveloperKey(std::string_view key) { S().key = std::string(key); }
void AttributionClient::SetAppId(std::string_view packageId) { S().appId = std::string(packageId); }

bool AttributionClient::Init(std::string_view developerKey, std::string_view callbackReceiver) {
    State& s = S();
    // Cleared first, so a failed second Init() also turns off a client that was running.
    s.started = false;
    // A well-formed key is not enough: it must also equal the one given to SetDeveloperKey().
    if (!IsValidDeveloperKey(developerKey) || developerKey != s.key) {
        engine::Log::Warning(
            "attribution: the developer key is missing or not 22 letters and digits; attribution stays off");
        return false;
    }
    if (s.appId.empty()) {
        engine::Log::Warning("attribution: no package id is set; attribution stays off");
        return false;
    }
    s.receiver = std::string(callbackReceiver);
    s.started = true;
    engine::Log::InfoF("attribution: started for {}", s.appId);
    return true;
}

bool AttributionClient::IsStarted() { return S().started; }
const std::string& AttributionClient::AppId() { return S().appId; }
const std::string& AttributionClient::DeveloperKey() { return S().key; }
const std::string& AttributionClient::CallbackReceiver() { return S().receiver; }

void AttributionClient::TrackEvent(std::string_view name, const Values& values) {
    nlohmann::json data = nlohmann::json::object();
    for (const auto& [k, v] : values) data[k] = v;
    // The event is handed over even before the start; the last argument tells Deliver() whether
    // the client is running.
    AnalyticsManager::Deliver(AnalyticsManager::kAttribution, name, std::move(data), IsStarted());
}

// References returned earlier by AppId() and the like stay valid, but now show empty strings.
void AttributionClient::Reset() { S() = State{}; }
