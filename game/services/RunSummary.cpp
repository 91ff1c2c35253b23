/*
 * Turns the run report, whose counters grow for the whole process, into a summary of one level.
 * MarkLevelStart stores counters and time in one shared baseline; ForLevel subtracts them in a
 * copy of the report and hands that to FromReport, which also works alone on a full report.
 * Missing or wrongly typed fields become zero, empty or null. Each mark replaces the last; before
 * the first, the baseline is zero.
 */
#include "services/RunSummary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Returns a reference into object, or to a static null, so lookups can be chained through absent
// sections; object must outlive the result.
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

// The counters that add up over the process; the rest of what the summary reads (the character's
// section, the perks) is written anew by each level's own objects.
struct Baseline {
    double time = 0;
    int64_t roomsCleared = 0, shotsFired = 0, hitsLanded = 0, crits = 0;
    nlohmann::json kills = nlohmann::json::object();
};
Baseline& LevelBaseline() {
    static Baseline baseline;
    return baseline;
}

} // namespace

void RunSummary::MarkLevelStart(const nlohmann::json& report, double now) {
    Baseline& b = LevelBaseline();
    const nlohmann::json& player = Field(report, "player");
    b.time = now;
    b.roomsCleared = Count(report, "roomsCleared");
    b.shotsFired = Count(player, "shotsFired");
    b.hitsLanded = Count(player, "hitsLanded");
    b.crits = Count(player, "crits");
    b.kills = ObjectOr(Field(report, "kills"));
}

nlohmann::json RunSummary::ForLevel(const nlohmann::json& report, double now) {
    const Baseline& b = LevelBaseline();
    nlohmann::json level = report.is_object() ? report : nlohmann::json::object();
    level["roomsCleared"] = Count(report, "roomsCleared") - b.roomsCleared;
    nlohmann::json& player = level["player"];
    if (!player.is_object()) player = nlohmann::json::object();
    // Player refers into the copy, so each total is read there before its difference replaces it,
    // and report stays unchanged.
    player["shotsFired"] = Count(player, "shotsFired") - b.shotsFired;
    player["hitsLanded"] = Count(player, "hitsLanded") - b.hitsLanded;
    player["crits"] = Count(player, "crits") - b.crits;
    nlohmann::json kills = nlohmann::json::object();
    // Kept in a variable because items() only refers to the object it walks; a temporary could be
    // gone before the loop ran.
    const nlohmann::json killsNow = ObjectOr(Field(report, "kills"));
    for (const auto& [kind, n] : killsNow.items()) {
        // With 3 of a kind at the mark and 5 now, the level gets 2; a kind with no new kills is
        // left out.
        const int64_t since = (n.is_number_integer() ? n.get<int64_t>() : 0) - Count(b.kills, kind.c_str());
        if (since > 0) kills[kind] = since;
    }
    level["kills"] = std::move(kills);
    return FromReport(level, now - b.time);
}

nlohmann::json RunSummary::FromReport(const nlohmann::json& report, double seconds) {
    const nlohmann::json& player = Field(report, "player");
    const int64_t shots = Count(player, "shotsFired");
    const int64_t hits = Count(player, "hitsLanded");
    const nlohmann::json& perks = Field(report, "perks");
    const nlohmann::json& killedBy = Field(player, "killedBy");
    // Seconds round to hundredths, so 12.346 becomes 12.35, and accuracy to thousandths, so 2 hits
    // from 3 shots give 0.667.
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
