// Saved progress through the executable: a run killed outright after its third room resumes there
// with its player and finishes the level; the store's command-line tools; damaged and unwanted
// suspended runs. Frames are 1/30 s to keep the runs short under the sanitizers.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

// An exitCode of -1 means the process did not end by itself, for example because a signal killed
// it. The report stays null when the run wrote none.
struct GameRun {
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

// The process id keeps test processes running side by side out of each other's files. The path is
// worked out once, and SetUp asks for it before any fork, so a forked child inherits the parent's
// folder instead of naming one after its own id.
fs::path WorkDir() {
    static const fs::path dir = fs::path(testing::TempDir()) / ("saved_run_test_" + std::to_string(::getpid()));
    return dir;
}

fs::path Data() { return WorkDir() / "data"; }

// Builds one shell line; the tag names the run's report, output and error files, so runs in one
// test need different tags to keep theirs apart. The exec makes the game replace the shell: the
// process id from fork is then the game's own, and a kill hits the game and not just a shell
// around it.
std::string Command(const std::string& tag, const std::string& args) {
    return "exec '" BREACHLINE_EXE "' --headless --data-dir '" + Data().string() + "' --report '" +
           (WorkDir() / (tag + ".json")).string() + "' " + args + " > '" + (WorkDir() / (tag + ".out")).string() +
           "' 2> '" + (WorkDir() / (tag + ".err")).string() + "'";
}

GameRun Collect(const std::string& tag, int status) {
    GameRun r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(WorkDir() / (tag + ".out"));
    r.err = Slurp(WorkDir() / (tag + ".err"));
    // A report that does not parse becomes a discarded value instead of an exception, so the
    // checks on exit code and error text still get their turn.
    if (fs::exists(WorkDir() / (tag + ".json")))
        r.report = nlohmann::json::parse(Slurp(WorkDir() / (tag + ".json")), nullptr, false);
    return r;
}

GameRun Play(const std::string& tag, const std::string& args) {
    return Collect(tag, std::system(Command(tag, args).c_str()));
}

// Safe to call at any moment of a run: a missing file reads as empty text, which like broken JSON
// gives a discarded value. Callers test is_object() before they look inside.
nlohmann::json Record() {
    return nlohmann::json::parse(Slurp(Data() / "suspend.json"), nullptr, false);
}

// The frame count is only an upper limit, about 11 minutes of game time at 1/30 s a frame. It
// names no session, so a test can add one or leave it to the record.
const std::string kPilot = "--deterministic --autoplay --level 0 --fixed-dt 0.033333333 --frames 20000";

class SavedRun : public testing::Test {
protected:
    // Clears first as well as afterwards, since a process that died earlier with the same id may
    // have left its folder.
    void SetUp() override {
        fs::remove_all(WorkDir());
        fs::create_directories(Data());
    }
    void TearDown() override { fs::remove_all(WorkDir()); }
};

TEST_F(SavedRun, ARunKilledAfterItsThirdRoomResumesThereAndFinishesTheLevel) {
    // The first run is killed outright as soon as its record names the fourth room of the chain.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", Command("killed", kPilot + " --session-name AB2C").c_str(), nullptr);
        // Reached only if the shell could not be started. _exit ends the child at once, without
        // running the exit handlers and buffered output it copied from the test process.
        _exit(127);
    }
    nlohmann::json record;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    int status = 0;
    bool exited = false;
    // Polls both the record and the process, so a game that ends early stops the wait at once
    // instead of using up the 240 seconds. Rooms in the record count from zero, which makes 3 the
    // fourth room.
    while (std::chrono::steady_clock::now() < deadline) {
        record = Record();
        if (record.is_object() && record["room"].get<int>() >= 3) break;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A child that waitpid has already collected must not be signalled, as its id may belong to
    // another process by now. Otherwise the second waitpid collects the killed child and fills in
    // the status checked below.
    if (!exited) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_FALSE(exited) << "the run ended before its fourth room\n" << Slurp(WorkDir() / "killed.err");
    ASSERT_TRUE(WIFSIGNALED(status));
    // The game may have moved on between the last poll and the kill, so everything expected from
    // the resumed run is taken from this second reading.
    record = Record(); // what is on disk after the kill: whole, and at least the fourth room
    ASSERT_TRUE(record.is_object()) << Slurp(Data() / "suspend.json");
    const int room = record["room"];
    ASSERT_GE(room, 3);

    // The next start names no session: the record brings its own and resumes at its room.
    const GameRun resumed = Play("resumed", kPilot);
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    const nlohmann::json& p = record["player"];
    // The expected line is put together from the record itself, because the room, health and perks
    // at the moment of the kill differ from one test run to the next.
    const std::string said = "Resuming level 0 (session AB2C) at room " + std::to_string(room) + ": health " +
                             std::to_string(p["health"].get<int>()) + ", shields " +
                             std::to_string(p["shields"].get<int>()) + ", " + std::to_string(p["perks"].size()) +
                             " perks, experience " + std::to_string(record["experience"]["perkXP"].get<int>());
    // An always-written line: in the run's log, whatever the terminal was told.
    const std::string log = Slurp(Data() / "breachline.log");
    EXPECT_NE(log.find(said), std::string::npos) << said << "\n" << log;
    EXPECT_EQ(resumed.report["sessionName"], "AB2C");
    EXPECT_EQ(resumed.report["progress"], 1.0) << resumed.out;
    // Nine is expected although this process started at room 3 or later, so the count takes in the
    // rooms passed before the kill.
    EXPECT_EQ(resumed.report["roomsEntered"], 9);
    EXPECT_EQ(resumed.report["errors"], 0) << resumed.err;
    // The recorded perks come first in the run's list.
    const nlohmann::json perks = resumed.report["perks"];
    // Must stop the test on failure: the loop indexes perks by the record's length, and reading a
    // const JSON array past its end is undefined.
    ASSERT_GE(perks.size(), p["perks"].size());
    for (size_t i = 0; i < p["perks"].size(); ++i) EXPECT_EQ(perks[i], p["perks"][i]) << i;
    // The pilot says nothing of the rooms before the record's.
    EXPECT_EQ(resumed.out.find("room 3: killed"), std::string::npos) << resumed.out;
    // The pilot counts rooms from one, unlike the record: its room 9 is room 8 there.
    EXPECT_NE(resumed.out.find("room 9: killed"), std::string::npos) << resumed.out;
    // The finished level is saved and its record gone.
    EXPECT_EQ(resumed.report["save"],
              nlohmann::json::parse(R"({"levelReached": 0, "soundOn": true,
                                        "nodeProgress": [1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0]})"));
    EXPECT_FALSE(fs::exists(Data() / "suspend.json"));
}

TEST_F(SavedRun, TheSaveIsPrintedAsJsonAndResetOnRequest) {
    const std::string store = R"({"format": 1, "values": {
        "node0Progress": {"type": "float", "value": 0.5}, "levelReached": {"type": "int", "value": 1},
        "selectedBody": {"type": "string", "value": "_Jin"}}})";
    // Each stream is a temporary, closed at the end of its statement, so the files are complete on
    // disk before the game starts.
    std::ofstream(Data() / "prefs.json") << store;
    std::ofstream(Data() / "prefs.json.bak") << store;
    std::ofstream(Data() / "suspend.json") << "{}";
    std::ofstream(Data() / "device-id") << "0123456789abcdef0123456789abcdef\n";

    const GameRun printed = Play("print", "--print-save");
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    // Only the inner values object is printed, with its types, and not the format number around
    // it. The output must be JSON and nothing else, or the parse fails.
    EXPECT_EQ(nlohmann::json::parse(printed.out, nullptr, false), nlohmann::json::parse(store)["values"]) << printed.out;

    const GameRun reset = Play("reset", "--reset-save");
    ASSERT_EQ(reset.exitCode, 0) << reset.err;
    for (const char* name : {"prefs.json", "prefs.json.bak", "suspend.json"}) {
        EXPECT_NE(reset.out.find("removing " + (Data() / name).string()), std::string::npos) << reset.out;
        EXPECT_FALSE(fs::exists(Data() / name)) << name;
    }
    EXPECT_TRUE(fs::exists(Data() / "device-id")); // not progress
    // These two runs rely on the reset above: an empty store prints as an empty object, and a
    // second reset finds nothing to remove even though device-id is still there.
    EXPECT_EQ(Play("empty", "--print-save").out, "{}\n");
    EXPECT_NE(Play("again", "--reset-save").out.find("nothing saved in"), std::string::npos);
}

TEST_F(SavedRun, DamagedOrUnwantedRecordsAreDroppedAndTheLevelStartsAfresh) {
    const std::string level = "--deterministic --level 0 --session-name AB2C --fixed-dt 0.033333333 --frames 60";
    // An empty record stands for a well-formed one, filled in by the loop. Such a case is about
    // the arguments, the others about the record's own text.
    struct Case {
        const char* tag;
        std::string record;
        std::string args;
        const char* said;
    };
    const Case cases[] = {
        {"truncated", R"({"format": 1, "gameVersion": )", level, "cannot be resumed (it is malformed JSON at line 1"},
        {"foreign", R"({"format": 1, "gameVersion": "0.0.1"})", level, "written by version 0.0.1"},
        {"no_resume", "", level + " --no-resume", "Dropping the suspended run of level 0 (session AB2C, room 2): --no-resume"},
        {"other_level", "", "--deterministic --level 1 --fixed-dt 0.033333333 --frames 60",
         "--level 1 starts another run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        std::string text = c.record;
        if (text.empty()) {
            text = R"({"format": 1, "gameVersion": ")" BREACHLINE_VERSION R"(", "nodeId": 0, "sessionName": "AB2C",
                "room": 2, "player": {"health": 50, "shields": 0, "ammo": 3, "dualAmmo": -1, "perks": ["DAMAGE"]},
                "experience": {"perkXP": 4, "curLevelIdx": 0}, "random": [1, 2, 3, 4]})";
        }
        // The folder is not cleared between cases: each run has to get rid of suspend.json itself,
        // and the files set aside add up for the count at the end.
        std::ofstream(Data() / "suspend.json") << text;
        const GameRun r = Play(c.tag, "--log on " + c.args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Resuming"), std::string::npos) << r.err;
        // One room entered and no word of resuming show that the level began at its start and not
        // at the record's room 2.
        EXPECT_EQ(r.report["roomsEntered"], 1);
        EXPECT_FALSE(fs::exists(Data() / "suspend.json"));
    }
    // The unreadable ones were kept aside, not lost; the unwanted ones are gone.
    int aside = 0;
    // rfind from position 0 tests for a prefix, and each match adds 1. The truncated and the
    // foreign record make two; the cases refused for their arguments leave no file.
    for (const auto& e : fs::directory_iterator(Data()))
        aside += e.path().filename().string().rfind("suspend.json.damaged-", 0) == 0;
    EXPECT_EQ(aside, 2);
}

// A record the game accepts: it carries the version the tests were built with, since one from
// another version is refused. Only the room varies, counted from zero.
std::string RecordText(int room) {
    return R"({"format": 1, "gameVersion": ")" BREACHLINE_VERSION R"(", "nodeId": 0, "sessionName": "AB2C", "room": )" +
           std::to_string(room) + R"(, "player": {"health": 100, "shields": 0, "ammo": 3, "dualAmmo": -1,
           "perks": ["DAMAGE"]}, "experience": {"perkXP": 4, "curLevelIdx": 0}, "random": [1, 2, 3, 4]})";
}

// Started on the map, a record is asked about first: nothing resumes by itself and the record
// stays until answered; the pilot answers resume and plays the run on from its room; a record that
// cannot be read is set aside and the map opens as usual.
TEST_F(SavedRun, OnTheMapARecordIsAskedAboutFirst) {
    // Room 8 is the ninth and last, so the resumed run below has just one room to play.
    std::ofstream(Data() / "suspend.json") << RecordText(8);
    // Without the autoplay option nobody answers the question, so after 120 frames the map must
    // still be the only menu seen.
    const GameRun waiting = Play("waiting", "--deterministic --frames 120");
    ASSERT_EQ(waiting.exitCode, 0) << waiting.err;
    EXPECT_EQ(waiting.report["menus"], nlohmann::json({"WORLD_MAP"}));
    EXPECT_EQ(waiting.report["roomsEntered"], 0);
    EXPECT_TRUE(fs::exists(Data() / "suspend.json"));
    EXPECT_NE(Slurp(Data() / "breachline.log").find("Asking whether to resume the suspended run of level 0"),
              std::string::npos);

    // Neither level nor session is given here; both have to come from the record.
    const GameRun resumed = Play("resumed", "--deterministic --autoplay --fixed-dt 0.033333333 --frames 20000");
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    EXPECT_NE(resumed.out.find("resuming the suspended run: level 0 from room 9 (session AB2C)"), std::string::npos)
        << resumed.out;
    EXPECT_NE(Slurp(Data() / "breachline.log").find("Resuming level 0 (session AB2C) at room 8"), std::string::npos);
    EXPECT_EQ(resumed.report["sessionName"], "AB2C");
    EXPECT_EQ(resumed.report["progress"], 1.0) << resumed.out;
    // The DEATH menu belongs to this sequence even though progress is 1.0, so seeing it does not
    // mean that the level failed.
    EXPECT_EQ(resumed.report["menus"], nlohmann::json({"WORLD_MAP", "LOADING", "DEATH", "WORLD_MAP"}));
    // The level counts as reached once the run is back on the map; the run started straight into
    // level 0 in the test above finishes with 0 here.
    EXPECT_EQ(resumed.report["save"]["levelReached"], 1) << "passed on the map after the run";
    EXPECT_EQ(resumed.report["errors"], 0) << resumed.err;
    EXPECT_FALSE(fs::exists(Data() / "suspend.json"));

    // The closing brace is missing, so the record cannot be parsed.
    std::ofstream(Data() / "suspend.json") << "{\"format\": 1";
    const GameRun damaged = Play("damaged", "--deterministic --frames 60");
    ASSERT_EQ(damaged.exitCode, 0) << damaged.err;
    EXPECT_NE(damaged.err.find("cannot be resumed (it is malformed JSON"), std::string::npos) << damaged.err;
    EXPECT_EQ(damaged.report["menus"], nlohmann::json({"WORLD_MAP"}));
    EXPECT_FALSE(fs::exists(Data() / "suspend.json"));
    int aside = 0;
    for (const auto& e : fs::directory_iterator(Data()))
        aside += e.path().filename().string().rfind("suspend.json.damaged-", 0) == 0;
    // Just this one, as the record resumed before it was used up and not set aside.
    EXPECT_EQ(aside, 1);
}

} // namespace
