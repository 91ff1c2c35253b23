/*
 * Formats a run's JSON as plain text for the end screen. Summary and Recap read fields through
 * Whole, Real and Str, which turn a missing or wrongly typed value into zero or an empty string,
 * so an incomplete report still gives readable lines. Summary sends its counts through ByKind and
 * then Listing, which sorts them and breaks them into lines; Recap lays out its hits itself. The
 * functions keep no state between calls.
 */
#include "ui/RunSummaryText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace {

std::string Readable(std::string name) {
    std::ranges::replace(name, '_', ' ');
    return name;
}

// A fraction is cut off, not rounded: 12.7 reads as 12.
int64_t Whole(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return 0;
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<int64_t>() : 0;
}

double Real(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return 0;
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<double>() : 0.0;
}

std::string Str(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return {};
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// "label: a, b, c" broken into lines of at most kLineWidth, continuation lines indented.
void Listing(std::string& out, std::string_view label, const std::vector<std::string>& items) {
    std::string line = fmt::format("{}:", label);
    if (items.empty()) line += " none";
    line.reserve(RunSummaryText::kLineWidth);
    for (size_t i = 0; i < items.size(); ++i) {
        // The comma is part of the piece, so it counts towards the width and cannot start a line.
        const std::string piece = items[i] + (i + 1 < items.size() ? "," : "");
        // The 1 is the joining blank. After "Perks:" (6) a piece of 37 characters makes 44 and
        // stays; one of 38 moves to the next line. Items are not split, whatever their length.
        if (line.size() + 1 + piece.size() > RunSummaryText::kLineWidth && line.size() > 2) {
            out += line + "\n";
            line = "  " + piece;
        } else {
            line += " " + piece;
        }
    }
    out += line + "\n";
}

// {kind: n} as "GRUNT 12" pieces, most first (ties by name), with their total.
std::pair<int64_t, std::vector<std::string>> ByKind(const nlohmann::json& counts) {
    // Entries that are not numbers are left out of both the rows and the total.
    std::vector<std::pair<std::string, int64_t>> rows;
    int64_t total = 0;
    if (counts.is_object())
        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (it->is_number()) {
                rows.emplace_back(it.key(), it->get<int64_t>());
                total += it->get<int64_t>();
            }
    // Ties compare the raw names, before Readable changes them. With GRUNT 3, BAT 3 and ORC 5 the
    // order is ORC, BAT, GRUNT and the total 11.
    std::ranges::sort(rows, [](const auto& a, const auto& b) { return a.second != b.second ? a.second > b.second : a.first < b.first; });
    std::vector<std::string> items;
    for (const auto& [kind, n] : rows) items.push_back(fmt::format("{} {}", Readable(kind), n));
    return {total, items};
}

} // namespace

std::string RunSummaryText::Summary(const nlohmann::json& s) {
    std::string out;
    // Negative times count as zero and part seconds are dropped: 125.9 gives "2:05". Minutes are
    // not carried into hours, so 3725 gives "62:05".
    const auto seconds = static_cast<int64_t>(std::floor(std::max(0.0, Real(s, "seconds"))));
    out += fmt::format("Time {}:{:02}    Rooms cleared {}\n", seconds / 60, seconds % 60, Whole(s, "roomsCleared"));
    // The contains check has to come first: `s` is const, and operator[] on a const object must
    // not be given a missing key. The null value used instead yields no rows and a total of 0,
    // which reads "Kills: none".
    const auto [kills, killItems] = ByKind(s.is_object() && s.contains("kills") ? s["kills"] : nlohmann::json());
    Listing(out, kills > 0 ? fmt::format("Kills {}", kills) : "Kills", killItems);
    const auto [damage, damageItems] =
        ByKind(s.is_object() && s.contains("damageTakenByKind") ? s["damageTakenByKind"] : nlohmann::json());
    Listing(out, damage > 0 ? fmt::format("Damage taken {}", damage) : "Damage taken", damageItems);
    // Accuracy is stored as a fraction and rounded to the nearest percent: 0.4567 shows as 46%.
    out += fmt::format("Accuracy {}%    Critical hits {}\n", static_cast<int>(std::lround(Real(s, "accuracy") * 100.0)),
                       Whole(s, "crits"));
    std::vector<std::string> perks;
    if (s.is_object() && s.contains("perks") && s["perks"].is_array())
        for (const auto& p : s["perks"])
            if (p.is_string()) perks.push_back(Readable(p.get<std::string>()));
    Listing(out, "Perks", perks);
    // No killer, or one that is not a string, means that the run was survived.
    const std::string killer = Str(s, "killedBy");
    out += killer.empty() ? "You made it through" : fmt::format("Killed by {}", Readable(killer));
    return out;
}

std::string RunSummaryText::Recap(const nlohmann::json& recap) {
    if (!recap.is_array() || recap.empty()) return "Nothing hit you in the last seconds.";
    std::string out = "The last seconds:";
    // The hits nearest the death matter most; older ones beyond the column's room are counted.
    const size_t skipped = recap.size() > RunSummaryText::kRecapLines ? recap.size() - RunSummaryText::kRecapLines : 0;
    if (skipped > 0) out += fmt::format("\n({} earlier {})", skipped, skipped == 1 ? "hit" : "hits");
    for (size_t i = skipped; i < recap.size(); ++i) {
        const nlohmann::json& hit = recap[i];
        const int64_t toShields = Whole(hit, "toShields"), toHealth = Whole(hit, "toHealth");
        std::string split;
        // A part that took nothing is left out, but a hit with zero for both still reads "0
        // health".
        if (toShields > 0 && toHealth > 0) split = fmt::format("{} shields, {} health", toShields, toHealth);
        else if (toShields > 0) split = fmt::format("{} shields", toShields);
        else split = fmt::format("{} health", toHealth);
        // The killing blow reads 0.0 s before, not -0.0.
        const double before = std::max(0.0, Real(hit, "secondsBeforeDeath"));
        // 0.05 is where one decimal starts to round up to 0.1: 1.26 reads "-1.3 s" and 0.04 reads
        // " 0.0 s", its blank holding the place of the sign. The 3 in the width test below stands
        // for the blank and the two brackets around the split.
        const std::string line = fmt::format("{}{:.1f} s  {} {}  {}", before >= 0.05 ? "-" : " ", before,
                                             Readable(Str(hit, "source")), Str(hit, "attack"), Whole(hit, "amount"));
        // A long attacker's name puts the split on a line of its own, under the amount.
        if (line.size() + split.size() + 3 > RunSummaryText::kRecapLineWidth)
            out += fmt::format("\n{}\n        ({})", line, split);
        else
            out += fmt::format("\n{} ({})", line, split);
    }
    return out;
}
