// The run's log: every line in breachline.log in the data directory, the previous run's kept beside
// it; the terminal shows warnings and errors, and the other lines only with --log on.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Played {
    std::string err;
    std::string log;
};

// A few frames of the first level in its own data directory under `dir`.
Played Play(const fs::path& dir, const std::string& extra) {
    const std::string command = "'" BREACHLINE_EXE "' --headless --deterministic --level 0 --session-name AB2C --frames 30 "
                                "--data-dir '" + (dir / "data").string() + "' " + extra + " > /dev/null 2> '" +
                                (dir / "err.txt").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return Played{Slurp(dir / "err.txt"), Slurp(dir / "data" / "breachline.log")};
}

TEST(RunLog, EveryLineGoesToTheFileAndOnlyWarningsToTheTerminalUnlessLogIsOn) {
    const fs::path dir = fs::path(testing::TempDir()) / ("run_log-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);

    // An always-written line of the start.
    const std::string line = "Graphics device memory";
    const Played quiet = Play(dir, "");
    EXPECT_NE(quiet.log.find(line), std::string::npos) << quiet.log;
    EXPECT_EQ(quiet.err.find(line), std::string::npos) << quiet.err;

    const Played loud = Play(dir, "--log on");
    EXPECT_NE(loud.err.find(line), std::string::npos) << loud.err;
    EXPECT_NE(loud.log.find(line), std::string::npos);
    // The first run's log is kept beside the second's.
    EXPECT_EQ(Slurp(dir / "data" / "breachline.previous.log"), quiet.log);

    // Warnings reach the terminal either way (an unknown suspended record is one).
    std::ofstream(dir / "data" / "suspend.json") << "{";
    const Played warned = Play(dir, "");
    EXPECT_NE(warned.err.find("warning: "), std::string::npos) << warned.err;
    EXPECT_NE(warned.log.find("warning: "), std::string::npos) << warned.log;
    fs::remove_all(dir);
}

} // namespace
