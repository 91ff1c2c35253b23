// End to end through the executable: the pilot plays the first level (8 rooms) headless and
// deterministically to the end; a second run gives the same report apart from its wall-clock
// figures; the recording of the first run replays to the same state hash; a damaged or foreign
// recording is refused with exit status 2. The three level runs belong to one test (ctest runs
// every test in a process of its own, so a shared set-up would be repeated and raced); frames are
// 1/30 s to keep the suite short under the sanitizers.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

struct RunResult {
    int exitCode = -1;
    std::string out, err;
    nlohmann::json report;
};

std::string Slurp(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One folder per test process, so tests that ctest runs side by side never share files.
fs::path WorkDir() {
    static const fs::path dir = fs::path(testing::TempDir()) / ("autoplay_test_" + std::to_string(::getpid()));
    return dir;
}

// Runs the game with `args`, in a fresh data folder named after `tag`.
RunResult RunGame(const std::string& tag, const std::string& args, bool report = true) {
    const fs::path dir = WorkDir() / tag;
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string command = "'" BREACHLINE_EXE "' --headless --data-dir '" + (dir / "data").string() + "' " +
                                (report ? "--report '" + (dir / "report.json").string() + "' " : std::string()) + args +
                                " > '" +
                                (dir / "out.txt").string() + "' 2> '" + (dir / "err.txt").string() + "'";
    RunResult r;
    const int status = std::system(command.c_str());
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(dir / "out.txt");
    r.err = Slurp(dir / "err.txt");
    if (fs::exists(dir / "report.json"))
        r.report = nlohmann::json::parse(Slurp(dir / "report.json"), nullptr, false);
    return r;
}

// The first level, played by the pilot; a bound on frames keeps a stuck pilot from hanging the suite.
const std::string kAutoplay =
    "--deterministic --autoplay --level 0 --session-name AB2C --fixed-dt 0.033333333 "
    "--frames 20000";

// The report without the figures that measure the wall clock.
nlohmann::json Stable(nlohmann::json report) {
    report.erase("wallSeconds");
    report.erase("frameMs");
    return report;
}

TEST(Autoplay, PlaysTheShortLevelToTheEndTheSameWayTwiceAndByReplay) {
    const fs::path recording = WorkDir() / "first.rec.json";
    const RunResult first = RunGame("first", kAutoplay + " --record '" + recording.string() + "'");
    {
        SCOPED_TRACE("the pilot plays the level to the end");
        ASSERT_EQ(first.exitCode, 0) << first.err;
        ASSERT_TRUE(first.report.is_object()) << first.err;
        EXPECT_EQ(first.report["rooms"], 9) << "8 rooms after the start room";
        ASSERT_TRUE(first.report["progress"].is_number()) << first.out;
        EXPECT_DOUBLE_EQ(first.report["progress"].get<double>(), 1.0) << first.out;
        EXPECT_EQ(first.report["pilot"]["roomsCleared"], 9);
        EXPECT_GT(first.report["pilot"]["shotsFired"].get<int>(), 0);
        ASSERT_TRUE(first.report["stateHash"].is_string());
        // One line per room and the submitted progress on standard output.
        EXPECT_NE(first.out.find("room 9: killed "), std::string::npos) << first.out;
        EXPECT_NE(first.out.find("progress submitted: 1"), std::string::npos) << first.out;
    }
    {
        SCOPED_TRACE("the same run again gives the same report");
        const RunResult second = RunGame("second", kAutoplay);
        ASSERT_EQ(second.exitCode, 0) << second.err;
        EXPECT_EQ(first.report["stateHash"], second.report["stateHash"]);
        EXPECT_EQ(Stable(first.report), Stable(second.report));
    }
    {
        SCOPED_TRACE("the recording replays to the same state");
        const RunResult replayed = RunGame("replayed", "--replay '" + recording.string() + "'");
        ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
        EXPECT_EQ(replayed.report["stateHash"], first.report["stateHash"]);
        EXPECT_EQ(replayed.report["progress"], first.report["progress"]);
        EXPECT_EQ(replayed.report["frames"], first.report["frames"]);
    }
}

TEST(Replay, DamagedOrForeignRecordingsAreRefused) {
    fs::create_directories(WorkDir());
    const std::string valid =
        R"({"format": "breachline-input", "version": 1, "sessionName": "AB2C", "level": 0,
        "frameTime": 0.02, "screen": [1280, 720], "frameCount": 3, "frames": [{"f": 0, "keys": [[1, 3]]}]})";
    struct Case {
        const char* name;
        std::string text;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"truncated", valid.substr(0, valid.size() / 2), "malformed JSON at line "},
        {"empty", std::string(valid).replace(valid.find("\"frameCount\": 3"), 15, "\"frameCount\": 0"),
         "frameCount: 0 is outside [1, "},
        {"version", std::string(valid).replace(valid.find("\"version\": 1"), 12, "\"version\": 7"),
         "version 7"},
        {"session", std::string(valid).replace(valid.find("AB2C"), 4, "ab-c"),
         "not a valid session name"},
        {"garbage", std::string("\x89PNG\r\n\x1a\n", 8), "malformed JSON at line 1"},
    };
    for (const Case& c : cases) {
        const fs::path file = WorkDir() / (std::string("bad_") + c.name + ".json");
        std::ofstream(file, std::ios::binary) << c.text;
        const RunResult r = RunGame(std::string("bad_") + c.name, "--replay '" + file.string() + "'");
        EXPECT_EQ(r.exitCode, 2) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find("breachline: --replay " + file.string()), std::string::npos)
            << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << c.name << ": " << r.err;
    }
}

} // namespace

namespace {

// Starts the game with `args`, sends `signal` after `delay` seconds, and waits for it.
RunResult RunGameStopped(const std::string& tag, const std::string& args, const char* signal, const char* delay) {
    const fs::path dir = WorkDir() / tag;
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string command = "'" BREACHLINE_EXE "' --headless --data-dir '" + (dir / "data").string() +
                                "' --report '" + (dir / "report.json").string() + "' " + args + " > '" +
                                (dir / "out.txt").string() + "' 2> '" + (dir / "err.txt").string() + "' & p=$!; sleep " +
                                delay + "; kill -" + signal + " $p; wait $p; echo $? > '" +
                                (dir / "status.txt").string() + "'";
    RunResult r;
    std::system(command.c_str());
    r.exitCode = std::atoi(Slurp(dir / "status.txt").c_str());
    r.err = Slurp(dir / "err.txt");
    if (fs::exists(dir / "report.json"))
        r.report = nlohmann::json::parse(Slurp(dir / "report.json"), nullptr, false);
    return r;
}

} // namespace

// A stop request at any moment, loading included, ends the run in order: the report and the
// recording are written whole, and the exit status says the run did not finish (128 + signal).
TEST(Autoplay, AStopSignalWritesTheReportAndExitsWithTheSignalsStatus) {
    const struct {
        const char* name;
        const char* signal;
        const char* delay;
        int status;
    } cases[] = {
        {"term_mid_level", "TERM", "4", 143},
        {"int_mid_level", "INT", "4", 130},
        {"term_loading", "TERM", "1", 143},
    };
    for (const auto& c : cases) {
        const fs::path recording = WorkDir() / c.name / "run.json";
        const RunResult r = RunGameStopped(
            c.name, "--level 0 --session-name AB2C --record '" + recording.string() + "'",
            c.signal, c.delay);
        EXPECT_EQ(r.exitCode, c.status) << c.name << ": " << r.err;
        ASSERT_TRUE(r.report.is_object()) << c.name << ": " << r.err;
        EXPECT_EQ(r.report["node"], 0) << c.name;
        if (c.delay[0] == '4') {
            EXPECT_GT(r.report["frames"].get<int>(), 0) << c.name;
        }
        EXPECT_TRUE(fs::exists(recording)) << c.name;
        EXPECT_NE(r.err.find("stopped by signal"), std::string::npos) << c.name << ": " << r.err;
    }
}

// Every file a run is asked to write is tried before the run: a destination that cannot take it
// stops the run at once with status 1 and names the option, the path and the reason.
TEST(Outputs, ADestinationThatCannotBeWrittenStopsTheRunBeforeItStarts) {
    const fs::path dir = WorkDir() / "outputs";
    fs::create_directories(dir / "a-folder");
    std::ofstream(dir / "a-file") << "not a folder";
    const std::string file = (dir / "a-file").string();
    const struct {
        const char* option;
        std::string args;
        const char* reason;
    } cases[] = {
        {"--report", "--report '" + (dir / "a-folder").string() + "'", "is a folder, not a file"},
        {"--report", "--report '" + file + "/report.json'", "cannot be written (Not a directory)"},
        {"--record", "--level 0 --record '" + file + "/run.json'", "cannot be written"},
        {"--screenshot", "--screenshot '" + (dir / "missing" / "shot.png").string() + "'",
         "cannot be written (No such file or directory)"},
        {"--screenshot-every", "--screenshot-every 1 '" + file + "'", "is not a folder that can be made"},
        {"--room-screenshots", "--room-screenshots '" + file + "/rooms'", "is not a folder that can be made"},
    };
    for (const auto& c : cases) {
        const RunResult r = RunGame("outputs_run", "--frames 5 " + c.args, false);
        EXPECT_EQ(r.exitCode, 1) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(std::string("breachline: ") + c.option + " "), std::string::npos) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.args << ": " << r.err;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "a-folder"), fs::directory_iterator()), 0)
        << "nothing is left behind";
}

// The longest frame the option accepts still plays the level as it should be played: the pilot
// clears it, and no frame goes wrong on the way (no error line, a finished level).
// The one-handed layouts are playable to the end: the pilot clears the first level left-handed
// (its fingers mirrored) and with auto-fire (it moves only, and stands still to fire).
class OneHandedAutoplay : public ::testing::TestWithParam<const char*> {};

TEST_P(OneHandedAutoplay, ThePilotClearsTheFirstLevel) {
    const std::string option = GetParam();
    const RunResult r = RunGame("one_handed_" + option.substr(0, option.find('=')), kAutoplay + " --option " + option);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(r.report.is_object()) << r.err;
    EXPECT_EQ(r.report["progress"], 1.0) << r.out;
    EXPECT_EQ(r.report["errors"], 0) << r.err;
    EXPECT_EQ(r.report["options"][option.substr(0, option.find('='))], true);
}

INSTANTIATE_TEST_SUITE_P(Options, OneHandedAutoplay, ::testing::Values("leftHanded=true", "autoFire=true"),
                         [](const auto& info) { return std::string(info.param).substr(0, std::string(info.param).find('=')); });

TEST(Autoplay, TheLongestAcceptedFrameTimeStillClearsTheLevel) {
    const RunResult r = RunGame("longest_frame", "--deterministic --autoplay --level 0 --session-name KQ7M --fixed-dt 0.0666");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(r.report.is_object()) << r.err;
    EXPECT_EQ(r.report["progress"], 1.0) << r.err;
    EXPECT_EQ(r.report["errors"], 0) << r.err;
    const RunResult refused = RunGame("too_long_frame", "--autoplay --level 0 --fixed-dt 0.07", false);
    EXPECT_EQ(refused.exitCode, 2) << refused.err;
    EXPECT_NE(refused.err.find("expected seconds between"), std::string::npos) << refused.err;
}

namespace {

// From the map: the pilot taps level 1, plays it, sees the end screen, comes back to a map that
// passed it and made level 2 playable, and the store holds that; with --autoplay-levels 2 it then
// taps level 2, the highest playable node, and plays that too.
TEST(Autoplay, FromTheMapPlaysALevelAndComesBackToItPassed) {
    const RunResult r = RunGame("map", "--deterministic --autoplay --fixed-dt 0.033333333 --frames 30000");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.report["errors"], 0) << r.err;
    EXPECT_EQ(r.report["menus"], nlohmann::json({"WORLD_MAP", "LOADING", "DEATH", "WORLD_MAP"})) << r.out;
    EXPECT_EQ(r.report["save"]["levelReached"], 1) << r.out;
    EXPECT_EQ(r.report["save"]["nodeProgress"][0], 1.0);
    EXPECT_NE(r.out.find("map visit 1: levels passed 0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("map visit 2: levels passed 1, best progress 0:1.000 1:0.000"), std::string::npos) << r.out;

    const RunResult two =
        RunGame("map-two", "--deterministic --autoplay --autoplay-levels 2 --fixed-dt 0.033333333 --frames 30000");
    ASSERT_EQ(two.exitCode, 0) << two.err;
    EXPECT_EQ(two.report["menus"],
              nlohmann::json({"WORLD_MAP", "LOADING", "DEATH", "WORLD_MAP", "LOADING", "DEATH", "WORLD_MAP"}))
        << two.out;
    EXPECT_EQ(two.report["save"]["levelReached"], 2) << two.out;
    EXPECT_NE(two.out.find("map visit 3: levels passed 2, best progress 0:1.000 1:1.000 2:0.000"), std::string::npos)
        << two.out;
}

} // namespace
