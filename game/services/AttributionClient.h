#pragma once
// Our install-attribution client: it is started once with the developer key and the package id,
// and from then on takes in-app events (a predefined or custom name and text values). What it takes
// goes into the analytics queue as "attribution" records, only with the player's consent, and the
// sender posts them to the attribution endpoint with the key in a header. The key is never logged,
// shown or written into the queue.
#include <map>
#include <string>
#include <string_view>

class AttributionClient {
public:
    using Values = std::map<std::string, std::string, std::less<>>;

    // Predefined event names.
    static constexpr const char* kContentView = "ContentView";
    static constexpr const char* kLevelAchieved = "LevelAchieved";
    static constexpr const char* kSubscribe = "Subscribe";
    static constexpr const char* kPurchase = "Purchase";
    static constexpr const char* kTutorialCompletion = "TutorialCompletion";
    // Predefined value keys.
    static constexpr const char* kContentType = "contentType";
    static constexpr const char* kContentId = "contentId";
    static constexpr const char* kContent = "content";
    static constexpr const char* kLevel = "level";
    static constexpr const char* kCurrency = "currency";
    static constexpr const char* kRevenue = "revenue";
    static constexpr const char* kQuantity = "quantity";
    static constexpr const char* kTutorialId = "tutorialId";
    static constexpr const char* kSuccess = "success";

    static constexpr size_t kDeveloperKeyLength = 22;
    // 22 upper-case letters, lower-case letters and digits.
    static bool IsValidDeveloperKey(std::string_view key);

    static void SetDeveloperKey(std::string_view key);
    static void SetAppId(std::string_view packageId);
    // Starts the client; false (with one warning that does not show the key) when the key is not the
    // one set, not well formed, or there is no package id. `callbackReceiver` names the object that
    // hears the client's callbacks.
    static bool Init(std::string_view developerKey, std::string_view callbackReceiver);
    static bool IsStarted();
    static const std::string& AppId();
    static const std::string& DeveloperKey();
    static const std::string& CallbackReceiver();

    // Hands the event on (see AnalyticsManager::Deliver); events before the start go nowhere.
    static void TrackEvent(std::string_view name, const Values& values);

    // Forgets the key, the id and the start (tests, and a fresh boot).
    static void Reset();
};
