// The golden replays under tests/golden/ (see golden.txt): each replays to the checkpoint hashes and
// the end state it was recorded with; and a tunable changed on purpose makes a replay fail, naming the
// recording and the first frame whose state differs.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

fs::path WorkDir() {
    static const fs::path dir = fs::path(testing::TempDir()) / ("golden_test_" + std::to_string(::getpid()));
    return dir;
}

struct Replayed {
    int exitCode = -1;
    std::string err;
};

Replayed Replay(const std::string& tag, const fs::path& recording, const std::string& extra = {}) {
    const fs::path dir = WorkDir() / tag;
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string command = "'" BREACHLINE_EXE "' --headless --data-dir '" + (dir / "data").string() + "' --replay '" +
                                recording.string() + "' " + extra + " > /dev/null 2> '" + (dir / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(dir / "err.txt")};
}

std::vector<std::string> GoldenNames() {
    std::vector<std::string> names;
    std::istringstream lines(Slurp(fs::path(GOLDEN_DIR) / "golden.txt"));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        names.push_back(line.substr(0, line.find_first_of(" \t")));
    }
    return names;
}

class GoldenReplay : public testing::TestWithParam<std::string> {};

TEST_P(GoldenReplay, ReplaysToItsRecordedCheckpoints) {
    const fs::path file = fs::path(GOLDEN_DIR) / (GetParam() + ".json");
    const std::string text = Slurp(file);
    ASSERT_NE(text.find("\"checkpoints\""), std::string::npos) << file << " keeps no checkpoints";
    const Replayed r = Replay(GetParam(), file);
    EXPECT_EQ(r.exitCode, 0) << r.err
                             << "\nIf gameplay was changed on purpose, re-record with scripts/rerecord-golden.";
}

INSTANTIATE_TEST_SUITE_P(Recordings, GoldenReplay, testing::ValuesIn(GoldenNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// The pistol's damage rating changed in a copy of the content: the replay stops at the first
// checkpoint after the first shot that lands and says where.
TEST(GoldenReplayTampered, AChangedTunableFailsAtTheFirstFrameThatDiffers) {
    const fs::path content = WorkDir() / "tampered-content";
    fs::remove_all(content);
    fs::create_directories(content.parent_path());
    fs::copy(CONTENT_DIR, content, fs::copy_options::recursive);
    const fs::path pistol = content / "Prefabs/SinglePlayer/Weapons/pistol_large.json";
    std::string gun = Slurp(pistol);
    const std::regex damage("\"damageStat\": *[0-9]+");
    ASSERT_TRUE(std::regex_search(gun, damage)) << pistol;
    gun = std::regex_replace(gun, damage, "\"damageStat\": 100");
    std::ofstream(pistol) << gun;

    const fs::path file = fs::path(GOLDEN_DIR) / "level0.json";
    const Replayed r = Replay("tampered", file, "--content '" + content.string() + "'");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const std::regex named("--replay .*level0\\.json: the state differs from the recording's at frame [0-9]+");
    EXPECT_TRUE(std::regex_search(r.err, named)) << r.err;
}

} // namespace
