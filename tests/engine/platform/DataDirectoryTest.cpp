/*
 * Checks how the data directory is chosen and created. The choice goes from an explicit path to
 * XDG_DATA_HOME to HOME, with the environment passed in as a lookup function so that the tests
 * need not change the real one. Failures come back as an empty path or false, along with a logged
 * error that the test announces beforehand.
 */
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "platform/DataDirectory.h"
#include "support/HeadlessWorld.h"

namespace fs = std::filesystem;
using engine::ResolveDataDirectory;

namespace {

TEST(DataDirectory, ResolvesOverrideThenXdgThenHome) {
    struct Case {
        const char* what;
        fs::path overridePath;
        std::map<std::string, std::string> env;
        fs::path expected;
    };
    // An override is used as given, while the other two get folders appended.
    const Case cases[] = {
        {"override wins", "/srv/bl", {{"XDG_DATA_HOME", "/x"}, {"HOME", "/home/a"}}, "/srv/bl"},
        {"xdg", {}, {{"XDG_DATA_HOME", "/x/data/"}, {"HOME", "/home/a"}}, "/x/data/breachline"},
        {"relative xdg is ignored", {}, {{"XDG_DATA_HOME", "data"}, {"HOME", "/home/a"}},
         "/home/a/.local/share/breachline"},
        {"empty xdg is ignored", {}, {{"XDG_DATA_HOME", ""}, {"HOME", "/home/a"}}, "/home/a/.local/share/breachline"},
        {"home", {}, {{"HOME", "/home/b"}}, "/home/b/.local/share/breachline"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Behaves like getenv: null for an unset name but an empty string for one set to nothing,
        // two cases the resolver must both pass over.
        const auto env = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(ResolveDataDirectory(c.overridePath, env), c.expected);
    }
    // A relative override is taken from the working directory.
    EXPECT_EQ(ResolveDataDirectory("saves", {}), (fs::current_path() / "saves").lexically_normal());
}

TEST(DataDirectory, NoHomeIsAnErrorNotAGuess) {
    testing_support::HeadlessWorld world;
    world.ExpectError("no data directory");
    EXPECT_TRUE(ResolveDataDirectory({}, [](const char*) -> const char* { return nullptr; }).empty());
    EXPECT_TRUE(world.SawLine("no data directory"));
}

TEST(DataDirectory, EnsureCreatesParentsAndReportsAFileInTheWay) {
    testing_support::HeadlessWorld world;
    const fs::path root = fs::temp_directory_path() / ("bl-datadir-" + std::to_string(::getpid()));
    fs::remove_all(root);
    EXPECT_TRUE(engine::EnsureDirectory(root / "a" / "b"));
    EXPECT_TRUE(fs::is_directory(root / "a" / "b"));
    EXPECT_TRUE(engine::EnsureDirectory(root / "a" / "b")) << "existing is fine";
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // call that must fail on it.
    std::ofstream(root / "file") << "x";
    world.ExpectError("cannot create directory");
    EXPECT_FALSE(engine::EnsureDirectory(root / "file"));
    fs::remove_all(root);
}

} // namespace
