// The analytics options of the executable end to end: the local viewer prints the answer and the
// queue; without a yes a level run queues nothing; after a yes it queues the level's events in a
// file that the next run reads; a no empties it.
#include <sys/wait.h>
#include <unistd.h>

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

// exitCode stays -1 unless the shell ended normally, so it can't be mistaken for a success.
struct Run {
    int exitCode = -1;
    std::string out, err;
};

// A file that can't be opened reads as an empty string, not as an error.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The data folder under `dir` is kept between calls, so a consent or queue stored by one run is
// there for the next; out.txt and err.txt are overwritten each time.
Run Game(const fs::path& dir, const std::string& args) {
    // The quotes keep paths with spaces whole, while `args` stays bare so that the shell splits it
    // into separate options.
    const std::string command = "'" BREACHLINE_EXE "' --headless --data-dir '" + (dir / "data").string() + "' " +
                                args + " > '" + (dir / "out.txt").string() + "' 2> '" + (dir / "err.txt").string() + "'";
    Run r;
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code itself, hence the macros.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(dir / "out.txt");
    r.err = Slurp(dir / "err.txt");
    return r;
}

nlohmann::json Viewer(const fs::path& dir, const std::string& extra = "") {
    const Run r = Game(dir, "--analytics " + extra);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // With exceptions off, malformed output becomes a discarded value, so the next check fails and
    // prints the text instead of throwing.
    const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
    EXPECT_TRUE(j.is_object()) << r.out;
    return j;
}

std::vector<std::string> Names(const nlohmann::json& viewer) {
    std::vector<std::string> names;
    for (const auto& e : viewer["queued"]) names.push_back(e["name"].get<std::string>());
    return names;
}

TEST(AnalyticsCommand, ConsentDecidesWhatIsQueued) {
    // The process id keeps parallel test runs apart; clearing first matters because a failed
    // ASSERT returns before the clean-up at the end.
    const fs::path dir = fs::path(testing::TempDir()) / ("analytics_command_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // 120 frames of 0.0333 s make about 4 s of game time.
    const std::string level = "--level 0 --session-name AB2C --frames 120 --fixed-dt 0.0333";

    nlohmann::json v = Viewer(dir);
    EXPECT_EQ(v, nlohmann::json({{"consent", "not asked"}, {"queued", nlohmann::json::array()}}));
    ASSERT_EQ(Game(dir, level).exitCode, 0);
    EXPECT_TRUE(Viewer(dir)["queued"].empty()) << "nothing is queued before the player is asked";

    ASSERT_EQ(Game(dir, "--analytics-consent yes " + level).exitCode, 0);
    v = Viewer(dir);
    EXPECT_EQ(v["consent"], "yes");
    const std::vector<std::string> names = Names(v);
    // Only presence is checked: order, repeats and further events are free to change.
    for (const char* expected : {"graphicsDeviceMemory", "pressedNodeButton", "onJoinedRoom", "LevelAttemptStarted",
                                 "Level Started", "onStartedRound"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    for (const auto& e : v["queued"]) {
        EXPECT_TRUE(e["values"].is_object());
        EXPECT_EQ(e["time"].get<std::string>().size(), 24u) << e.dump();
        EXPECT_TRUE(e["service"] == "analytics" || e["service"] == "attribution");
    }
    // Reads the raw queue file, since the viewer's output need not show everything stored.
    EXPECT_EQ(Slurp(dir / "data" / "analytics-queue.jsonl").find("BreachlineDevKey"), std::string::npos);

    // The same run takes the no and prints, so the queue must be emptied before the answer is
    // written.
    v = Viewer(dir, "--analytics-consent no");
    EXPECT_EQ(v, nlohmann::json({{"consent", "no"}, {"queued", nlohmann::json::array()}}));
    // No consent option here: the stored no has to hold by itself.
    ASSERT_EQ(Game(dir, level).exitCode, 0);
    EXPECT_TRUE(Viewer(dir)["queued"].empty());
    fs::remove_all(dir);
}

} // namespace
