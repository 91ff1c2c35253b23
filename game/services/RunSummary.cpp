#include "services/RunSummary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

const nlohmann::json& Field(const nlohmann::json& object, const char* key) {
    static const nlohmann::json none;
    if (!object.is_object()) return none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

int64_t Count(const nlohmann::json& object, const char* key) {
    const nlohmann::json& v = Field(object, key);
    return v.is_number_integer() ? v.get<int64_t>() : 0;
}

nlohmann::json ObjectOr(const nlohmann::json& v) { return v.is_object() ? v : nlohmann::json::object(); }

} // namespace

nlohmann::json RunSummary::FromReport(const nlohmann::json& report, double seconds) {
    const nlohmann::json& player = Field(report, "player");
    const int64_t shots = Count(player, "shotsFired");
    const int64_t hits = Count(player, "hitsLanded");
    const nlohmann::json& perks = Field(report, "perks");
    const nlohmann::json& killedBy = Field(player, "killedBy");
    return {{"seconds", std::round(seconds * 100.0) / 100.0},
            {"roomsCleared", Count(report, "roomsCleared")},
            {"kills", ObjectOr(Field(report, "kills"))},
            {"damageTakenByKind", ObjectOr(Field(player, "damageTakenByKind"))},
            // Hits over shots, at most 1: a piercing or chaining shot can hit more than once.
            {"accuracy", shots > 0 ? std::round(std::min(1.0, static_cast<double>(hits) / static_cast<double>(shots)) * 1000.0) / 1000.0 : 0.0},
            {"crits", Count(player, "crits")},
            {"perks", perks.is_array() ? perks : nlohmann::json::array()},
            {"killedBy", killedBy.is_string() ? killedBy : nlohmann::json(nullptr)}};
}
