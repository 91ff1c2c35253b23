// The command line of the run modes: what each option sets, and the combinations refused.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppOptions.h"

namespace {

// The parser takes a command line as main gets it, so the program name goes in first; otherwise
// the first option would sit in its place. An empty result means the game should go on, a value is
// the exit code to end with. Only the error text reaches the caller; what is printed to out is
// dropped.
std::optional<int> Parse(std::vector<const char*> args, LaunchOptions& options, std::string& err) {
    args.insert(args.begin(), "breachline");
    std::ostringstream out, errors;
    const std::optional<int> exit =
        ParseLaunchOptions(static_cast<int>(args.size()), args.data(), options, out, errors);
    err = errors.str();
    return exit;
}

TEST(RunOptions, ModesAreRead) {
    LaunchOptions o;
    std::string err;
    ASSERT_FALSE(Parse({"--deterministic", "--autoplay", "--level", "2", "--record", "run.json",
                        "--room-screenshots", "shots"},
                       o, err))
        << err;
    EXPECT_TRUE(o.deterministic);
    EXPECT_TRUE(o.autoplay);
    EXPECT_EQ(o.recordFile, "run.json");
    EXPECT_EQ(o.roomScreenshotDir, "shots");
    // A second object, so nothing set by the first command line can show up in the replay checks.
    LaunchOptions replay;
    ASSERT_FALSE(Parse({"--replay", "run.json"}, replay, err)) << err;
    EXPECT_EQ(replay.replayFile, "run.json");
    EXPECT_FALSE(replay.deterministic) << "implied at run time, not written into the options";
}

TEST(RunOptions, ConflictingModesAreUsageErrors) {
    const std::vector<std::vector<const char*>> bad = {
        {"--replay", "run.json", "--autoplay", "--level", "0"},
        {"--replay", "run.json", "--touch-script", "CMakeLists.txt"},
        {"--record"},
        {"--replay"},
    };
    // Options and error text are fresh for each case. Exit code 2 marks a usage error, and the
    // message must carry the program's name in front.
    for (const auto& args : bad) {
        LaunchOptions o;
        std::string err;
        EXPECT_EQ(Parse(args, o, err), 2) << args[0];
        EXPECT_NE(err.find("breachline: "), std::string::npos) << args[0];
    }
}

} // namespace
