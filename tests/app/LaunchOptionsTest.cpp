/*
 * Runs ParseLaunchOptions in-process on short argument lists and checks the exit code, the filled
 * options and the captured text. Each case goes through Parse, which gives it fresh options and
 * streams, so no case sees another's values. Accepted lines must leave the exit code empty, help
 * and version must give 0, and malformed lines must give 2 with a message on the error stream.
 */
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "AppOptions.h"

namespace {

struct Parsed {
    // Empty means the launch goes on; 0 is a value too, so test presence and number separately.
    std::optional<int> exit;
    LaunchOptions options;
    std::string out, err;
};

Parsed Parse(std::vector<const char*> args) {
    // Takes the program name's place at argv[0], so {"--frames", "x"} arrives with a count of 3.
    // No null pointer ends the array; the count alone bounds it.
    args.insert(args.begin(), "breachline");
    Parsed p;
    std::ostringstream out, err;
    p.exit = ParseLaunchOptions(static_cast<int>(args.size()), args.data(), p.options, out, err);
    p.out = out.str();
    p.err = err.str();
    return p;
}

TEST(LaunchOptions, ReadsEveryOption) {
    const Parsed p = Parse({"--headless", "--frames", "300", "--fixed-dt", "0.02", "--data-dir", "/tmp/x", "--log",
                            "on", "--window", "800x600", "--screenshot", "a.png", "--screenshot-every", "10", "shots",
                            "--stats"});
    ASSERT_FALSE(p.exit) << p.err;
    EXPECT_TRUE(p.options.headless);
    EXPECT_EQ(p.options.frames, 300u);
    EXPECT_FLOAT_EQ(p.options.fixedDt, 0.02f);
    EXPECT_EQ(p.options.dataDir, "/tmp/x");
    EXPECT_TRUE(p.options.log);
    EXPECT_EQ(p.options.windowWidth, 800);
    EXPECT_EQ(p.options.windowHeight, 600);
    EXPECT_EQ(p.options.screenshot, "a.png");
    // This option takes two values, the interval and then the folder; the interval alone is
    // refused below.
    EXPECT_EQ(p.options.screenshotEvery, 10u);
    EXPECT_EQ(p.options.screenshotDir, "shots");
    EXPECT_TRUE(p.options.stats);
}

TEST(LaunchOptions, DefaultsWhenNothingIsGiven) {
    const Parsed p = Parse({});
    ASSERT_FALSE(p.exit);
    EXPECT_FALSE(p.options.headless);
    EXPECT_EQ(p.options.frames, 0u);
    EXPECT_FLOAT_EQ(p.options.fixedDt, 1.0f / 60);
    EXPECT_FALSE(p.options.log);
}

TEST(LaunchOptions, HelpAndVersionStopWithZero) {
    Parsed help = Parse({"--help"});
    EXPECT_EQ(help.exit, 0);
    EXPECT_NE(help.out.find("--frames"), std::string::npos);
    Parsed version = Parse({"--version"});
    EXPECT_EQ(version.exit, 0);
    EXPECT_NE(version.out.find("breachline "), std::string::npos);
}

TEST(LaunchOptions, BadOptionsAreUsageErrors) {
    // Both 0.2 and 1 are refused as fixed steps, while 0.02 is accepted above.
    const std::vector<std::vector<const char*>> bad = {
        {"--bogus"},         {"--frames", "x"},      {"--frames", "-5"},  {"--frames"},
        {"--fixed-dt", "0"}, {"--fixed-dt", "abc"},  {"--fixed-dt", "1"}, {"--fixed-dt", "0.2"}, {"--log", "maybe"},
        {"--window", "big"}, {"--window", "0x600"},  {"--screenshot", "a.png"}, // no --frames
        {"--screenshot-every", "0", "dir"},          {"--screenshot-every", "5"},
        {"--analytics-consent", "maybe"},            {"--analytics-consent"}, {"--navmesh", "fresh"},
    };
    for (const auto& args : bad) {
        const Parsed p = Parse(args);
        EXPECT_EQ(p.exit, 2) << args[0];
        EXPECT_NE(p.err.find("breachline: "), std::string::npos) << args[0];
    }
}

} // namespace
