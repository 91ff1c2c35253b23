#pragma once
// The run told in a few figures, for the end of a level and the report: time, rooms cleared, kills
// and damage taken by kind, accuracy, critical hits, the perks in the order taken, and what landed
// the killing blow. Read from the run report, so it says exactly what the report counted.
#include <nlohmann/json.hpp>

class RunSummary {
public:
    // {seconds, roomsCleared, kills: {kind: n}, damageTakenByKind, accuracy, crits, perks, killedBy}
    static nlohmann::json FromReport(const nlohmann::json& report, double seconds);

    // The report counts for the whole process (a session on the map plays several levels); the end
    // of a level tells that level alone. MarkLevelStart, when a level is started, keeps the counts so
    // far and the time; ForLevel gives the summary of what came after.
    static void MarkLevelStart(const nlohmann::json& report, double now);
    static nlohmann::json ForLevel(const nlohmann::json& report, double now);
};
