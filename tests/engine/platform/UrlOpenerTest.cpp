/*
 * Checks which links may be opened and how one is handed to the system's opener. A link that
 * passes the filter goes to a spawner function as a program name and one argument; a recording
 * function takes that role until the last test, which starts a real process.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/UrlOpener.h"
#include "support/HeadlessWorld.h"

using engine::UrlOpener;

namespace {

TEST(UrlOpener, OnlyWebAndMailLinksAreAllowed) {
    struct Case {
        const char* url;
        bool allowed;
    };
    // The scheme matches in either case, https needs a host and mailto an address before its
    // query; a space, line break, backslash or raw non-ASCII byte rules a link out.
    const Case cases[] = {
        {"https://example.org/game?ref=menu", true},
        {"http://example.org", false}, // plain web links are not opened
        {"mailto:?to=someone@example.org", false},
        {"https://example.org\\@evil.example", false},
        {"https://example.org/caf\xc3\xa9", false}, // an unencoded value
        {"HTTPS://Example.org/", true},
        {"mailto:support@example.org?subject=Hi", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"steam://run/1", false},
        {"/usr/bin/xterm", false},
        {"--help", false},
        {"https://", false},
        {"https:///path-without-host", false},
        {"mailto:", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--version", false},
        {" https://example.org", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(UrlOpener::IsAllowed(c.url), c.allowed) << c.url;
    // Made of allowed characters, so its length is the one reason to refuse it.
    EXPECT_FALSE(UrlOpener::IsAllowed("https://example.org/" + std::string(3000, 'a')));
}

TEST(UrlOpener, PassesTheLinkAsOneArgumentAndRefusesTheRest) {
    testing_support::HeadlessWorld world;
    std::vector<std::vector<std::string>> calls;
    bool spawnWorks = true;
    // Captures by reference, so setting spawnWorks to false later changes what this same opener
    // gets back.
    UrlOpener opener([&](const std::vector<std::string>& argv) {
        calls.push_back(argv);
        return spawnWorks;
    });
    EXPECT_TRUE(opener.Open("https://example.org/x;$(id)"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"xdg-open", "https://example.org/x;$(id)"}));

    EXPECT_FALSE(opener.Open("file:///etc/passwd"));
    EXPECT_EQ(calls.size(), 1u) << "a refused link starts nothing";
    EXPECT_TRUE(world.SawLine("only https and mailto"));

    spawnWorks = false;
    EXPECT_FALSE(opener.Open("mailto:a@b.c"));
    EXPECT_TRUE(world.SawLine("cannot start xdg-open"));
}

TEST(UrlOpener, RealSpawnerStartsProgramsWithoutAShell) {
    EXPECT_TRUE(UrlOpener::SpawnDetached({"true"}));
    // A program that cannot be found must show up as false, not as a child that fails unseen.
    EXPECT_FALSE(UrlOpener::SpawnDetached({"no-such-program-breachline"}));
    EXPECT_FALSE(UrlOpener::SpawnDetached({}));
}

} // namespace
