#pragma once
// The end-of-level screen's words for a run: the summary (time, rooms, kills and damage by kind,
// accuracy, critical hits, perks in order, the killing blow) and the recap of the hits of the last
// seconds before a death, from the report's `summary` and `recap` (RunSummary, DamageLog). Lines are
// kept short enough for a column of the panel (a recap hit too long for its line carries its
// shields and health split on a second); names read with blanks for "_".
#include <string>

#include <nlohmann/json.hpp>

class RunSummaryText {
public:
    static constexpr size_t kLineWidth = 44; // characters at most on a line of a column
    static constexpr size_t kRecapLines = 8; // hits shown at most, the latest
    // Characters at most on a line of the recap: its column holds about 54 at the sizes it is shown.
    static constexpr size_t kRecapLineWidth = 50;

    static std::string Summary(const nlohmann::json& summary);
    // "Nothing hit you in the last seconds." for an empty recap.
    static std::string Recap(const nlohmann::json& recap);
};
