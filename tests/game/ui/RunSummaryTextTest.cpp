/*
 * Pins the exact text that RunSummaryText builds from a run's JSON: Summary for the whole run and
 * Recap for the last hits before death. The cases feed in hand-written or generated JSON and
 * compare the result with literal strings, so a change in wording, order, rounding or wrapping
 * fails here. The first summary and the long-named recap are also split into lines and held to
 * kLineWidth and kRecapLineWidth.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "ui/RunSummaryText.h"

namespace {

TEST(RunSummaryText, TellsTheRunMostKillsFirstAndWrapsLongLists) {
    // The time is cut, not rounded: 131.88 s is 2 minutes and 11.88 s and reads 2:11, while 0.459
    // rounds up to 46%. The kill total is 11 + 12 + 1 = 24, and GRUNT leads although EYEBOT comes
    // first in the JSON. Perks keep their order and their duplicates.
    const nlohmann::json summary = nlohmann::json::parse(R"({"seconds": 131.88, "roomsCleared": 8,
        "kills": {"EYEBOT": 11, "GRUNT": 12, "HAMBERDER_MINIBOSS": 1}, "damageTakenByKind": {"EYEBOT": 32, "GRUNT": 24},
        "accuracy": 0.459, "crits": 5,
        "perks": ["FIRE_RATE", "DUAL_WIELD", "FIRE_RATE", "HEALTH_CAPACITY", "SHIELD_CAPACITY"], "killedBy": null})");
    EXPECT_EQ(RunSummaryText::Summary(summary),
              "Time 2:11    Rooms cleared 8\n"
              "Kills 24: GRUNT 12, EYEBOT 11,\n"
              "  HAMBERDER MINIBOSS 1\n"
              "Damage taken 56: EYEBOT 32, GRUNT 24\n"
              "Accuracy 46%    Critical hits 5\n"
              "Perks: FIRE RATE, DUAL WIELD, FIRE RATE,\n"
              "  HEALTH CAPACITY, SHIELD CAPACITY\n"
              "You made it through");
    std::istringstream lines(RunSummaryText::Summary(summary));
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), RunSummaryText::kLineWidth) << line;

    const nlohmann::json dead = nlohmann::json::parse(R"({"seconds": 9, "roomsCleared": 0, "kills": {},
        "damageTakenByKind": {"ELITE": 100}, "accuracy": 0, "crits": 0, "perks": [], "killedBy": "ELITE"})");
    EXPECT_EQ(RunSummaryText::Summary(dead), "Time 0:09    Rooms cleared 0\nKills: none\nDamage taken 100: ELITE 100\n"
                                             "Accuracy 0%    Critical hits 0\nPerks: none\nKilled by ELITE");
}

TEST(RunSummaryText, RecapShowsTheLatestHitsWithTheirSplit) {
    EXPECT_EQ(RunSummaryText::Recap(nlohmann::json::array()), "Nothing hit you in the last seconds.");
    nlohmann::json recap = nlohmann::json::array();
    // Hits run from oldest to newest, 4.5 s down to 0.0 s, and the last is then replaced by one
    // that splits between shields and health.
    for (int i = 0; i < 10; ++i)
        recap.push_back({{"secondsBeforeDeath", 4.5 - 0.5 * i}, {"source", "GRUNT"}, {"attack", "shot"},
                         {"amount", 8}, {"toShields", 0}, {"toHealth", 8}});
    recap.back() = {{"secondsBeforeDeath", 0.0}, {"source", "SPIDER"}, {"attack", "melee"},
                    {"amount", 30}, {"toShields", 12}, {"toHealth", 18}};
    const std::string text = RunSummaryText::Recap(recap);
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1)), "The last seconds:\n(2 earlier hits)");
    // Two of the ten hits are folded away, so the first one listed is i = 2, at 4.5 - 1.0 = 3.5 s.
    // A zero shield share is left out of the split.
    EXPECT_NE(text.find("\n-3.5 s  GRUNT shot  8 (8 health)\n"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), " 0.0 s  SPIDER melee  30 (12 shields, 18 health)");
    // One break after the title, one after the earlier-hits line, and one fewer than the hit lines
    // because the text has no trailing newline.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 1 + static_cast<long>(RunSummaryText::kRecapLines) - 1);

    // The longest names keep within the column: the split goes under the hit.
    const nlohmann::json boss = nlohmann::json::array(
        {{{"secondsBeforeDeath", 1.25}, {"source", "HEAVY_DRONE_MINIBOSS"}, {"attack", "melee"}, {"amount", 120},
          {"toShields", 60}, {"toHealth", 60}}});
    EXPECT_EQ(RunSummaryText::Recap(boss),
              "The last seconds:\n-1.2 s  HEAVY DRONE MINIBOSS melee  120\n        (60 shields, 60 health)");
    std::istringstream lines(RunSummaryText::Recap(boss));
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), RunSummaryText::kRecapLineWidth) << line;
}

} // namespace
