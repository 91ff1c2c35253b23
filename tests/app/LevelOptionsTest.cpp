#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppOptions.h"

namespace {

std::optional<int> Parse(std::vector<const char*> args, LaunchOptions& options, std::string& err) {
    args.insert(args.begin(), "breachline");
    std::ostringstream out, errors;
    const auto exit = ParseLaunchOptions(static_cast<int>(args.size()), args.data(), options, out, errors);
    err = errors.str();
    return exit;
}

TEST(LevelOptions, ReadsTheLevelRunOptions) {
    LaunchOptions o;
    std::string err;
    ASSERT_FALSE(Parse({"--level", "3", "--session-name", "AB3C", "--print-level", "--report", "r.json"}, o, err)) << err;
    EXPECT_EQ(o.level, 3);
    EXPECT_EQ(o.sessionName, "AB3C");
    EXPECT_TRUE(o.printLevel);
    EXPECT_EQ(o.reportFile, "r.json");
    // A name chosen by hand need not be one the game would generate.
    LaunchOptions chosen;
    ASSERT_FALSE(Parse({"--level", "0", "--session-name", "ABCD"}, chosen, err)) << err;
    EXPECT_EQ(chosen.sessionName, "ABCD");
}

TEST(LevelOptions, RefusesBadValuesWithExitTwo) {
    const std::vector<std::vector<const char*>> cases = {
        {"--level", "0", "--session-name", "ab3c"},  // lower case
        {"--level", "0", "--session-name", "AB-C"},  // not a letter or digit
        {"--level", "0", "--session-name", "ABC3D"}, // too long
        {"--level", "-1"},
        {"--print-level"},                           // nothing to print without a level
        {"--session-name", "AB3C"},
    };
    for (const auto& c : cases) {
        LaunchOptions o;
        std::string err;
        const auto exit = Parse(c, o, err);
        ASSERT_TRUE(exit) << c[c.size() - 1];
        EXPECT_EQ(*exit, 2);
        EXPECT_NE(err.find("breachline:"), std::string::npos);
    }
}

// --option sets a game option for one run; a missing '=', an unknown name or a value the option
// does not take exits 2 and lists what would do.
TEST(GameOptionFlags, ReadRepeatedOptionsAndRefuseBadOnesListingTheValid) {
    LaunchOptions o;
    std::string err;
    ASSERT_FALSE(Parse({"--option", "autoFire=true", "--option", "assist=40"}, o, err)) << err;
    const std::vector<std::pair<std::string, std::string>> want = {{"autoFire", "true"}, {"assist", "40"}};
    EXPECT_EQ(o.gameOptions, want);
    struct Case {
        const char* arg;
        const char* listed; // what the message must offer instead
    };
    const Case cases[] = {{"autoFire", "leftHanded"}, {"turbo=true", "reducedMotion"}, {"assist=35", "60"},
                          {"fpsCap=144", "30"}, {"stickSize=huge", "large"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        LaunchOptions bad;
        const auto exit = Parse({"--option", c.arg}, bad, err);
        ASSERT_TRUE(exit);
        EXPECT_EQ(*exit, 2);
        EXPECT_NE(err.find(c.listed), std::string::npos) << err;
    }
}

} // namespace

namespace {

TEST(ArenaOptions, ListsTheEnemiesInOrderOnLevelZeroUnlessALevelIsGiven) {
    LaunchOptions o;
    std::string err;
    ASSERT_FALSE(Parse({"--arena", "ELITE:2,TURRET:1", "--autoplay"}, o, err)) << err;
    EXPECT_EQ(o.arena, (std::vector<E_ENEMY_TYPE>{E_ENEMY_TYPE::ELITE, E_ENEMY_TYPE::ELITE, E_ENEMY_TYPE::TURRET}));
    EXPECT_EQ(o.level, 0);
    LaunchOptions other;
    ASSERT_FALSE(Parse({"--arena", "ROLLER:20", "--level", "3", "--session-name", "AB3C"}, other, err)) << err;
    EXPECT_EQ(other.arena.size(), 20u);
    EXPECT_EQ(other.level, 3);
    // An arena can be recorded; a replay plays the arena its recording names, so none is given with it.
    LaunchOptions recorded;
    ASSERT_FALSE(Parse({"--arena", "TANK_BOSS:1", "--autoplay", "--record", "run.json"}, recorded, err)) << err;
    EXPECT_EQ(recorded.recordFile, "run.json");
    LaunchOptions replayed;
    ASSERT_EQ(Parse({"--arena", "GRUNT:1", "--replay", "run.json"}, replayed, err), 2);
    EXPECT_NE(err.find("not with --replay"), std::string::npos) << err;
    // The recording keeps the list in the same form, runs of one kind counted together.
    EXPECT_EQ(ArenaListText(o.arena), "ELITE:2,TURRET:1");
    EXPECT_EQ(ArenaListText(other.arena), "ROLLER:20");
    EXPECT_EQ(ArenaListText({}), "");
}

TEST(ArenaOptions, RefusesUnknownKindsAndCountsOutsideOneToTwentyWithExitTwo) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"DRAGON:1", "unknown enemy kind 'DRAGON'"}, {"ELITE:0", "from 1 to 20"}, {"ELITE:21", "from 1 to 20"},
        {"ELITE", "expected KIND:COUNT"},           {"ELITE:2,", "expected KIND:COUNT"}, {"ELITE:x", "from 1 to 20"},
        {"COUNT:1", "unknown enemy kind"},          {"", "got nothing"},
    };
    for (const auto& [list, why] : cases) {
        LaunchOptions o;
        std::string err;
        const auto exit = Parse({"--arena", list}, o, err);
        ASSERT_TRUE(exit) << list;
        EXPECT_EQ(*exit, 2) << list;
        EXPECT_NE(err.find(why), std::string::npos) << list << ": " << err;
    }
}

} // namespace
