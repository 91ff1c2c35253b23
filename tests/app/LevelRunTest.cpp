// Whole-level runs of the executable, headless and driven by the touch scripts in scripts/. The
// session name fixes the chain of the first level: the start room opens EAST into Room02_Bend
// (two grunts), which leads on to Room03_Hall. Frames are 1/30 s to keep the runs short under the
// sanitizers; every run is bounded by --frames.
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

struct LevelRun {
    int exitCode = -1;
    std::string err;
    nlohmann::json report;
};

std::string Slurp(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Plays the first level with the touch script `script` (a file of scripts/) for `frames` frames;
// with `level` empty, the world map.
LevelRun Play(const std::string& script, int frames, const std::string& level = "--level 0 --session-name AB3C") {
    // Per process: suites of other checkouts may be running the same scripts at the same time.
    const fs::path dir = fs::path(testing::TempDir()) / ("level_run_test-" + std::to_string(getpid())) /
                         (fs::path(script).stem().string() + (level.empty() ? "-map" : ""));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string command =
        "'" BREACHLINE_EXE "' --headless --deterministic " + level +
        " --fixed-dt 0.0333 --log on --frames " +
        std::to_string(frames) + " --touch-script '" LEVEL_RUN_SCRIPTS "/" + script + "' --data-dir '" +
        (dir / "data").string() + "' --report '" + (dir / "report.json").string() + "' > /dev/null 2> '" +
        (dir / "err.txt").string() + "'";
    LevelRun r;
    const int status = std::system(command.c_str());
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = Slurp(dir / "err.txt");
    if (fs::exists(dir / "report.json"))
        r.report = nlohmann::json::parse(Slurp(dir / "report.json"), nullptr, false);
    std::error_code ec;
    fs::remove_all(dir.parent_path(), ec);
    return r;
}

// Checks what every run must give: a clean exit, a report and no error logged.
::testing::AssertionResult Clean(const LevelRun& r) {
    if (r.exitCode != 0) return ::testing::AssertionFailure() << "exit " << r.exitCode << "\n" << r.err;
    if (!r.report.is_object()) return ::testing::AssertionFailure() << "no report\n" << r.err;
    if (r.report["errors"] != 0)
        return ::testing::AssertionFailure() << r.report["errors"] << " errors\n" << r.err;
    return ::testing::AssertionSuccess();
}

TEST(LevelRun, WalkingEastLeavesTheStartRoomThroughItsOpenDoor) {
    const LevelRun r = Play("walk_out_of_start_room.json", 200);
    ASSERT_TRUE(Clean(r));
    EXPECT_EQ(r.report["roomsEntered"], 2) << r.err;
    EXPECT_NE(r.err.find("TryTransition"), std::string::npos) << r.err;
    const nlohmann::json& player = r.report["player"];
    // Spawned a tile inside the west door, the east door is 16 units away.
    EXPECT_GT(player["distanceMoved"].get<double>(), 14.0);
    EXPECT_EQ(player["died"], false);
    EXPECT_TRUE(r.report["progress"].is_null()) << "the level goes on";
}

size_t Count(const std::string& text, const std::string& line) {
    size_t n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++n;
    return n;
}

// The script walks into Room02_Bend, fires at the grunts round the east side, then south-west at
// the one that flees, and walks on east to the exit.
TEST(LevelRun, KillingRoomOnesGruntsCollectsTheirOrbsAndOpensTheExit) {
    const LevelRun r = Play("clear_room_1.json", 1250);
    ASSERT_TRUE(Clean(r));
    EXPECT_EQ(r.report["enemiesSpawned"], 2);
    EXPECT_EQ(r.report["kills"]["GRUNT"], 2) << r.err;
    EXPECT_EQ(r.report["roomsCleared"], 1);
    // The orbs reached the player: the experience they carry was counted.
    EXPECT_GT(r.report["xp"].get<int>(), 0);
    // The start room's door, then room 1's exit, which the player walked through.
    EXPECT_EQ(Count(r.err, "Delayed open door"), 2u) << r.err;
    EXPECT_EQ(Count(r.err, "TryTransition"), 2u) << r.err;
    // The grunts shoot back and land some of their shots.
    EXPECT_GT(r.report["player"]["damageTaken"].get<double>(), 0.0);
    EXPECT_EQ(r.report["player"]["died"], false);
}

// Room 1's orbs bring the run to its first perk level, so the transition out of it waits on the perk
// panel. The script plays clear_room_1, taps the middle of the three slots (the session name fixes
// the offer: WEAPON_SPREAD, CRIT_PROBABILITY, WEAPON_RANGE) and walks on into Room03_Hall.
TEST(LevelRun, APerkPickedAtTheTransitionShowsInTheReportAndInTheWeapon) {
    const LevelRun r = Play("pick_a_perk.json", 1400);
    ASSERT_TRUE(Clean(r));
    EXPECT_EQ(r.report["kills"]["GRUNT"], 2) << r.err;
    EXPECT_NE(r.err.find("Perk offer"), std::string::npos) << r.err;
    EXPECT_EQ(r.report["perks"], nlohmann::json::array({"CRIT_PROBABILITY"})) << r.err;
    EXPECT_EQ(r.report["roomsEntered"], 3) << "the transition went on after the pick";
    const nlohmann::json& player = r.report["player"];
    EXPECT_EQ(player["died"], false);
    // The starting pistol crits 3% of the time without perks.
    EXPECT_GT(player["weapon"]["critProbability"].get<double>(), 0.05) << player;
}

} // namespace

namespace {

// The HUD's pause button (top right) stops game time and opens the pause menu; nothing resumes it
// by itself, so the rest of the run stands at the moment of the tap.
TEST(LevelRun, ThePauseButtonStopsTheGameUntilResumeIsTapped) {
    const LevelRun r = Play("tap_pause_button.json", 200);
    ASSERT_TRUE(Clean(r));
    EXPECT_EQ(r.report["menus"], nlohmann::json({"LOADING", "PAUSE"})) << r.err;
    EXPECT_LT(r.report["simSeconds"].get<double>(), 1.3) << "200 frames of 1/30 s, paused after the first second";
    EXPECT_EQ(r.report["frames"], 200);
}

} // namespace

namespace {

// A game controller plays the level: the trigger fires, the west button reloads, the left stick
// walks east out of the start room and start pauses.
TEST(LevelRun, APadFiresReloadsWalksOnAndPauses) {
    const LevelRun r = Play("pad_fire_reload_pause.json", 250);
    ASSERT_TRUE(Clean(r));
    EXPECT_GE(r.report["player"]["shotsFired"], 1) << r.err;
    EXPECT_NE(r.err.find("Reloading"), std::string::npos) << "the magazine was not empty: the button reloaded";
    EXPECT_EQ(r.report["roomsEntered"], 2) << r.err;
    EXPECT_EQ(r.report["menus"], nlohmann::json({"LOADING", "PAUSE"})) << r.err;
    EXPECT_LT(r.report["simSeconds"].get<double>(), 6.2) << "paused at 6 s";
}

// A short burst, the RELOAD button, another burst and the R key: each of the two reloads.
TEST(LevelRun, TheReloadButtonAndTheRKeyEachReload) {
    const LevelRun r = Play("reload_button_and_key.json", 200);
    ASSERT_TRUE(Clean(r));
    EXPECT_GE(r.report["player"]["shotsFired"], 2) << r.err;
    size_t reloads = 0;
    for (size_t at = r.err.find("Reloading"); at != std::string::npos; at = r.err.find("Reloading", at + 1)) ++reloads;
    EXPECT_EQ(reloads, 2u) << r.err;
}

// The pick of pick_a_perk.json made with the pad instead of a tap: right twice on the d-pad puts
// the focus on the middle card, south picks it.
TEST(LevelRun, APadPicksThePerkOfTheFocusedCard) {
    const LevelRun r = Play("pad_pick_a_perk.json", 1400);
    ASSERT_TRUE(Clean(r));
    EXPECT_EQ(r.report["perks"], nlohmann::json::array({"CRIT_PROBABILITY"})) << r.err;
    EXPECT_EQ(r.report["roomsEntered"], 3) << r.err;
}

// Unplugging the pad mid-level pauses, as losing focus does, and so does plugging one in mid-level
// (plugging it in at the start does not: the level was still loading).
TEST(LevelRun, PluggingThePadInOrOutMidLevelPauses) {
    for (const char* script : {"pad_unplugged.json", "pad_plugged_in.json"}) {
        SCOPED_TRACE(script);
        const LevelRun r = Play(script, 100);
        ASSERT_TRUE(Clean(r));
        EXPECT_EQ(r.report["menus"], nlohmann::json({"LOADING", "PAUSE"})) << r.err;
        EXPECT_LT(r.report["simSeconds"].get<double>(), 1.6) << r.err;
    }
}

// The back key (Escape) one second in: in a level it pauses as the pause button does, and the run
// stands there; on the world map it saves and quits the game (the first start's analytics question,
// which takes the back key while it asks, answered beforehand).
TEST(LevelRun, TheBackKeyPausesALevelAndQuitsFromTheMapAfterSaving) {
    const LevelRun level = Play("press_back.json", 200);
    ASSERT_TRUE(Clean(level));
    EXPECT_EQ(level.report["menus"], nlohmann::json({"LOADING", "PAUSE"})) << level.err;
    EXPECT_LT(level.report["simSeconds"].get<double>(), 1.3);
    EXPECT_EQ(level.report["frames"], 200);

    const LevelRun map = Play("press_back.json", 200, "--analytics-consent no");
    ASSERT_TRUE(Clean(map));
    EXPECT_EQ(map.report["menus"], nlohmann::json({"WORLD_MAP"})) << map.err;
    EXPECT_LT(map.report["frames"].get<int>(), 40) << "quit by itself a second in";
    const size_t saved = map.err.find("Back pressed on the world map: saving and quitting");
    EXPECT_NE(saved, std::string::npos) << map.err;
}

} // namespace
