/*
 * Builds the product's settings in layers: empty defaults, the JSON file, environment variables,
 * and last a check that empties what cannot be used. Load runs them in that order, so a value from
 * the environment meets the same checks as one from the file. Parse looks only at the shape of the
 * JSON, Sanitize only at the values. Load returns its result without installing it: Current gives
 * the process-wide record, which stays empty until SetCurrent replaces it.
 */
#include "services/ProductSettings.h"

#include <cstdlib>

#include "core/JsonText.h"
#include "core/Log.h"
#include "core/TextFile.h"
#include "services/AttributionClient.h"
#include "web/HttpClient.h"

namespace {
ProductSettings& CurrentSettings() {
    static ProductSettings settings;
    return settings;
}

// An absent key succeeds and leaves out as it was; a value of another type, null included, fails
// and fills why.
bool ReadString(const nlohmann::json& object, const char* key, std::string& out, std::string& why) {
    const auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_string()) {
        why = std::string("\"") + key + "\" must be a string";
        return false;
    }
    out = it->get<std::string>();
    return true;
}
} // namespace

bool ProductSettings::IsPlainMailAddress(std::string_view address) {
    const size_t at = address.find('@');
    // Text is needed on both sides of the @, which also keeps host from being empty when front and
    // back are called below.
    if (at == std::string_view::npos || at == 0 || at + 1 >= address.size() || address.size() > 254 ||
        address.find('@', at + 1) != std::string_view::npos)
        return false;
    for (size_t i = 0; i < address.size(); ++i) {
        const char c = address[i];
        // A plus sign is accepted only before the @, so one in the host fails.
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '_' || c == '-' || (c == '+' && i < at);
        if (!plain && i != at) return false;
    }
    const std::string_view host = address.substr(at + 1);
    // The host needs a dot, but not at either end: b.c passes, while b, .b and b. fail.
    return host.find('.') != std::string_view::npos && host.front() != '.' && host.back() != '.';
}

std::string ProductSettings::Sanitize() {
    std::string cleared;
    // Reasons name the setting and not its value, so the warning never repeats a rejected key or
    // address.
    const auto clear = [&cleared](std::string& value, const char* what) {
        cleared += std::string(cleared.empty() ? "" : "; ") + what;
        value.clear();
    };
    // Here and below, an empty value means not set and is passed over without a reason.
    if (!analyticsEndpoint.empty() && !engine::HttpClient::IsAllowedEndpoint(analyticsEndpoint))
        clear(analyticsEndpoint, "the analytics endpoint is not an https address (nothing will be sent)");
    if (!attributionEndpoint.empty() && !engine::HttpClient::IsAllowedEndpoint(attributionEndpoint))
        clear(attributionEndpoint, "the attribution endpoint is not an https address (nothing will be sent)");
    if (!attributionDeveloperKey.empty() && !AttributionClient::IsValidDeveloperKey(attributionDeveloperKey))
        clear(attributionDeveloperKey, "the attribution developer key is not 22 letters and digits");
    if (!supportAddress.empty() && !IsPlainMailAddress(supportAddress))
        clear(supportAddress, "the support address is not a plain name@host address");
    if (packageId.size() > 200) clear(packageId, "the package id is too long");
    return cleared;
}

bool ProductSettings::Parse(std::string_view text, ProductSettings& out, std::string& why) {
    nlohmann::json j;
    if (!engine::ParseJsonText(text, j, why, 8)) return false;
    if (!j.is_object()) {
        why = "expected an object of settings";
        return false;
    }
    // Filled apart and moved into out only at the end, so a failure half way leaves out untouched;
    // Load relies on this to keep its settings empty after a broken file.
    ProductSettings s;
    if (!ReadString(j, "packageId", s.packageId, why) || !ReadString(j, "supportAddress", s.supportAddress, why))
        return false;
    for (const char* section : {"analytics", "attribution"}) {
        const auto it = j.find(section);
        if (it == j.end()) continue;
        if (!it->is_object()) {
            why = std::string("\"") + section + "\" must be an object";
            return false;
        }
        const bool analytics = std::string_view(section) == "analytics";
        if (!ReadString(*it, "endpoint", analytics ? s.analyticsEndpoint : s.attributionEndpoint, why)) return false;
        // A developerKey under analytics is ignored, as are keys not looked up here.
        if (!analytics && !ReadString(*it, "developerKey", s.attributionDeveloperKey, why)) return false;
    }
    out = std::move(s);
    return true;
}

ProductSettings ProductSettings::Load(const std::filesystem::path& contentDir, const Environment& environment) {
    ProductSettings s;
    const std::filesystem::path file = contentDir / kFile;
    std::string why;
    if (const std::optional<std::string> text = engine::ReadTextFile(file, &why, 64 * 1024)) {
        if (!Parse(*text, s, why)) engine::Log::WarningF("{}: {}; the product settings are left empty", file.string(), why);
    } else {
        engine::Log::WarningF("{} {}; the product settings are left empty", file.string(), why);
    }
    const Environment env = environment ? environment : [](const char* name) -> const char* { return std::getenv(name); };
    const std::pair<const char*, std::string*> overrides[] = {
        {"BREACHLINE_PACKAGE_ID", &s.packageId},
        {"BREACHLINE_SUPPORT_ADDRESS", &s.supportAddress},
        {"BREACHLINE_ANALYTICS_ENDPOINT", &s.analyticsEndpoint},
        {"BREACHLINE_ATTRIBUTION_ENDPOINT", &s.attributionEndpoint},
        {"BREACHLINE_ATTRIBUTION_KEY", &s.attributionDeveloperKey},
    };
    // Only a null lookup keeps the file's value. A variable set to empty text still overrides, so
    // it can switch off an endpoint the file gives.
    for (const auto& [name, value] : overrides)
        if (const char* v = env(name)) *value = v;
    if (const std::string cleared = s.Sanitize(); !cleared.empty())
        engine::Log::WarningF("product settings: {}", cleared);
    return s;
}

const ProductSettings& ProductSettings::Current() { return CurrentSettings(); }
// Assigned in place: references from Current stay valid and see the new values, but views into the
// old strings do not.
void ProductSettings::SetCurrent(ProductSettings settings) { CurrentSettings() = std::move(settings); }
