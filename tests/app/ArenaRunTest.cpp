// --arena runs of the executable, one kind at a time: a player who stands still at the entry is
// hurt by that kind within 20 s, and the pilot clears three of them. Frames are 1/30 s to keep the
// runs short under the sanitizers; the report books every hit to the attacker's kind, and its summary
// and recap (what the end screen shows) tell the run as it went.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

struct ArenaRun {
    int exitCode = -1;
    nlohmann::json report;
    std::string err;
};

ArenaRun RunArena(const std::string& kind, const std::string& args) {
    // The temporary folder is shared with every other checkout on the machine: one per process.
    const fs::path dir = fs::path(testing::TempDir()) / ("arena_run_test_" + std::to_string(getpid())) /
                         (kind + std::to_string(args.size()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string command = "'" BREACHLINE_EXE "' --headless --deterministic --fixed-dt 0.0333 " + args +
                                " --data-dir '" + (dir / "data").string() + "' --report '" +
                                (dir / "report.json").string() + "' > /dev/null 2> '" + (dir / "err.txt").string() +
                                "'";
    ArenaRun r;
    const int status = std::system(command.c_str());
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(dir / "report.json");
    std::ostringstream text;
    text << in.rdbuf();
    r.report = nlohmann::json::parse(text.str(), nullptr, false);
    std::ifstream errIn(dir / "err.txt");
    std::ostringstream errText;
    errText << errIn.rdbuf();
    r.err = errText.str();
    return r;
}

class ArenaRunTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ArenaRunTest, APlayerWhoNeverMovesIsHurtByTheKindWithinTwentySeconds) {
    const std::string kind = GetParam();
    const ArenaRun r = RunArena(kind, "--arena " + kind + ":2 --session-name AB3C --frames 600");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(r.report.is_object());
    EXPECT_EQ(r.report["errors"], 0) << r.err;
    const nlohmann::json& byKind = r.report["player"]["damageTakenByKind"];
    ASSERT_TRUE(byKind.contains(kind)) << byKind;
    EXPECT_TRUE(byKind[kind].is_number_integer());
    EXPECT_GT(byKind[kind].get<int>(), 0);
    EXPECT_FALSE(byKind.contains("UNKNOWN")) << byKind;
}

TEST_P(ArenaRunTest, ThePilotClearsThreeAndTheRunEndsWithFullProgress) {
    const std::string kind = GetParam();
    const ArenaRun r = RunArena(kind, "--autoplay --arena " + kind + ":3 --session-name KQ7M --frames 3600");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(r.report.is_object());
    EXPECT_EQ(r.report["progress"], 1.0) << r.report.dump();
    EXPECT_EQ(r.report["kills"][kind], 3);
    EXPECT_EQ(r.report["enemiesSpawned"], 3);
    // The end screen's summary of the same run: its one room, its three kills, no killer, no recap.
    const nlohmann::json& summary = r.report["summary"];
    EXPECT_EQ(summary["kills"], nlohmann::json({{kind, 3}})) << summary;
    EXPECT_EQ(summary["roomsCleared"], 1) << summary;
    EXPECT_TRUE(summary["killedBy"].is_null()) << summary;
    EXPECT_EQ(summary["damageTakenByKind"], r.report["player"]["damageTakenByKind"]);
    EXPECT_GT(summary["accuracy"].get<double>(), 0.0);
    EXPECT_LE(summary["accuracy"].get<double>(), 1.0);
    EXPECT_NEAR(summary["seconds"].get<double>(), r.report["simSeconds"].get<double>(), 0.5);
    EXPECT_EQ(r.report["recap"], nlohmann::json::array()) << "the player lived";
}

// Six soldiers and a player who never moves: the run ends at the death, the summary names the
// killer, and the recap holds the hits of the last five seconds, oldest first, the last one the
// killing blow.
TEST(ArenaRunSummary, ADeathIsSummedUpWithItsKillerAndTheLastFiveSeconds) {
    const ArenaRun r = RunArena("death", "--arena ELITE:6 --session-name AB3C --frames 1800");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(r.report.is_object());
    EXPECT_EQ(r.report["progress"], 0.0) << r.report.dump();
    const nlohmann::json& summary = r.report["summary"];
    EXPECT_EQ(summary["killedBy"], "ELITE") << summary;
    EXPECT_EQ(summary["kills"], nlohmann::json::object());
    EXPECT_EQ(summary["roomsCleared"], 0);
    EXPECT_EQ(summary["accuracy"], 0.0) << "it never fired";
    const nlohmann::json& recap = r.report["recap"];
    ASSERT_FALSE(recap.empty());
    double last = 1e9;
    int lost = 0;
    for (const nlohmann::json& hit : recap) {
        EXPECT_EQ(hit["source"], "ELITE");
        EXPECT_LE(hit["secondsBeforeDeath"].get<double>(), 5.0);
        EXPECT_LE(hit["secondsBeforeDeath"].get<double>(), last) << "oldest first";
        last = hit["secondsBeforeDeath"].get<double>();
        EXPECT_LE(hit["toShields"].get<int>() + hit["toHealth"].get<int>(), hit["amount"].get<int>()) << hit;
        lost += hit["toHealth"].get<int>();
    }
    EXPECT_EQ(recap.back()["secondsBeforeDeath"], 0.0) << "the killing blow closes it";
    EXPECT_GT(lost, 0);
    EXPECT_LE(lost, summary["damageTakenByKind"]["ELITE"].get<int>());
}

// A boss alone in its boss room: its introduction plays first, then a player who never moves is
// The one-thumb player: auto-fire on and the left-handed layout, the pilot working the movement
// stick alone against the first level's kinds; the report carries the options in force, typed, and
// what the assist took off.
TEST(OneThumbArena, TheLeftHandedAutoFirePilotClearsTheFirstLevelsKinds) {
    const ArenaRun r = RunArena("one-thumb", "--autoplay --option autoFire=true --option leftHanded=true "
                                             "--option assist=20 --arena GRUNT:3,EYEBOT:2 --session-name KQ7M "
                                             "--frames 3600");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(r.report.is_object());
    EXPECT_EQ(r.report["progress"], 1.0) << r.report.dump();
    EXPECT_EQ(r.report["kills"]["GRUNT"], 3);
    EXPECT_EQ(r.report["kills"]["EYEBOT"], 2);
    const nlohmann::json& options = r.report["options"];
    EXPECT_EQ(options["autoFire"], true);
    EXPECT_EQ(options["leftHanded"], true);
    EXPECT_TRUE(options["assist"].is_number_integer());
    EXPECT_EQ(options["assist"], 20);
    EXPECT_EQ(options["fpsCap"], 60);
    // The assist's share of the hits is counted: a fifth of each, so well under what got through.
    const nlohmann::json& player = r.report["player"];
    ASSERT_TRUE(player["damageAvoidedByAssist"].is_number_integer()) << player.dump();
    EXPECT_GT(player["damageAvoidedByAssist"].get<int>(), 0) << player.dump();
    EXPECT_LT(player["damageAvoidedByAssist"].get<int>(), player["damageTaken"].get<int>()) << player.dump();
    EXPECT_EQ(options["stickSize"], "medium");
}

// hurt within 20 s of it.
class BossArenaRunTest : public ::testing::TestWithParam<const char*> {};

TEST_P(BossArenaRunTest, APlayerWhoNeverMovesIsHurtWithinTwentySecondsOfTheIntroduction) {
    const std::string kind = GetParam();
    const ArenaRun r = RunArena(kind, "--arena " + kind + ":1 --session-name AB3C --frames 840");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(r.report.is_object());
    EXPECT_EQ(r.report["errors"], 0) << r.err;
    const nlohmann::json& byKind = r.report["player"]["damageTakenByKind"];
    ASSERT_TRUE(byKind.contains(kind)) << byKind;
    EXPECT_GT(byKind[kind].get<int>(), 0);
    // The report's fight: the boss, still alive, with every point of that damage booked by attack.
    const nlohmann::json& bosses = r.report["bosses"];
    ASSERT_EQ(bosses.size(), 1u) << bosses;
    EXPECT_EQ(bosses[0]["kind"], kind);
    EXPECT_EQ(bosses[0]["killed"], false);
    int booked = 0;
    for (const auto& [attack, amount] : bosses[0]["damageByAttack"].items()) {
        EXPECT_TRUE(amount.is_number_integer()) << attack;
        booked += amount.get<int>();
    }
    // The tank's wasps' hits are its own too (its "minions"), though the player books them to WASP.
    const int minions = kind == "TANK_BOSS" && byKind.contains("WASP") ? byKind["WASP"].get<int>() : 0;
    EXPECT_EQ(booked, byKind[kind].get<int>() + minions);
}

INSTANTIATE_TEST_SUITE_P(Bosses, BossArenaRunTest, ::testing::Values("HAMBERDER_MINIBOSS", "HEAVY_DRONE_MINIBOSS", "TANK_BOSS"));

INSTANTIATE_TEST_SUITE_P(Kinds, ArenaRunTest, ::testing::Values("ELITE", "ROLLER", "EYEBOT", "TURRET", "ROCKET_ROBOT", "HAMBERDER", "WASP", "HEAVY_DRONE"));

} // namespace
