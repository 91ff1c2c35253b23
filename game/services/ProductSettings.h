#pragma once
// Settings of the product, read from content/Settings/Product.json at start:
//
//   {"packageId": "...", "supportAddress": "name@host",
//    "analytics": {"endpoint": "https://..."},
//    "attribution": {"endpoint": "https://...", "developerKey": "<22 letters and digits>"}}
//
// Each may be overridden by an environment variable (BREACHLINE_PACKAGE_ID, BREACHLINE_SUPPORT_ADDRESS,
// BREACHLINE_ANALYTICS_ENDPOINT, BREACHLINE_ATTRIBUTION_ENDPOINT, BREACHLINE_ATTRIBUTION_KEY), so a
// build can be pointed at other services, or given its real key, without touching the content. An
// empty endpoint sends nothing.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

struct ProductSettings {
    static constexpr const char* kFile = "Settings/Product.json";

    std::string packageId;
    std::string supportAddress;
    std::string analyticsEndpoint;
    std::string attributionEndpoint;
    std::string attributionDeveloperKey;

    using Environment = std::function<const char*(const char* name)>;

    // Reads the file under `contentDir` and applies the environment. A missing or broken file, or a
    // value that cannot be used (an endpoint that is not https, a malformed address), is named in one
    // warning and left empty; the game goes on.
    static ProductSettings Load(const std::filesystem::path& contentDir, const Environment& environment = {});
    // False with the reason when the text is not a settings object (values are not checked here).
    static bool Parse(std::string_view text, ProductSettings& out, std::string& why);
    // Checks and clears unusable values; what was cleared, for a warning (empty: all good).
    std::string Sanitize();

    // name@host with letters, digits and ".", "_", "-", "+" only: safe to put in a mail link as is.
    static bool IsPlainMailAddress(std::string_view address);

    static const ProductSettings& Current();
    static void SetCurrent(ProductSettings settings);
};
