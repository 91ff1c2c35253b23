// Damaged content, one kind of damage per loader: the validator names the file, the place and the
// reason (never a whole huge value), and a headless level run that cannot be played stops with
// exit status 1 instead of running on. Each case damages one file of a copy of the shipped content.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

// Reads the file as raw bytes. A file that cannot be opened gives an empty string rather than an
// error, so callers see a missing output file as empty text.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream is closed at the end of the statement, so the bytes are on file before a
// later step starts the validator or the game.
void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary | std::ios::trunc) << text; }

// Replaces the first `from` in the file by `to`; the case is void if the shipped file changed.
void Replace(const fs::path& path, const std::string& from, const std::string& to) {
    // Only the first match is changed, so `from` has to be specific enough that the first hit is
    // the intended one.
    std::string text = Slurp(path);
    const size_t at = text.find(from);
    // ASSERT returns from this function alone, not from the test that called it. The test body
    // therefore looks at HasFatalFailure() after applying the damage.
    ASSERT_NE(at, std::string::npos) << path << " no longer holds " << from;
    text.replace(at, from.size(), to);
    Write(path, text);
}

// The exit code stays -1 for a command that did not exit by itself, which matches none of the
// statuses the tests expect.
struct Outcome {
    int exitCode = -1;
    std::string err;
};

// Runs the command through the shell, drops its standard output and reads its standard error back
// from errFile. The redirection is appended to the command and the path stands in single quotes,
// so blanks in the temporary folder's name do no harm, but a single quote in it would end the
// quoting.
Outcome RunCommand(const std::string& command, const fs::path& errFile) {
    const int status = std::system((command + " > /dev/null 2> '" + errFile.string() + "'").c_str());
    return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(errFile)};
}

// One row of the table below: how to damage a fresh copy of the content, and what must come of it.
struct Damage {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    std::function<void(const fs::path& content)> apply;
    const char* message;  // in the validator's output and, when the level breaks, the game's
    bool levelBreaks;     // the headless level run must stop with status 1
};

// Entries that use Replace need the quoted text to be present in the shipped file, and messages
// with a line and column also depend on its layout. Reformatting such a file means updating its
// entry here.
const Damage kDamages[] = {
    {"HugeNumberInATemplate",
     [](const fs::path& c) { Replace(c / "Prefabs/SinglePlayer/XpObj.json", "\"XpObj\"", "1e999"); },
     "Prefabs/SinglePlayer/XpObj.json: /: malformed JSON at line 2 column 11: number overflow parsing '1e999'", true},
    {"HugeNumberInTheLayers",
     [](const fs::path& c) { Replace(c / "Settings/Layers.json", "\"Default\"", "1e999"); },
     "Settings/Layers.json: /: malformed JSON at line 3 column", false},
    {"HugeNumberInASound",
     [](const fs::path& c) { Replace(c / "sounds/laser.json", "0.6", "1e999"); },
     "sounds/laser.json: malformed JSON at line 2 column 12: number overflow", false},
    {"HugeNumberInAnAnimationController",
     [](const fs::path& c) { Replace(c / "Animation/Grunt.json", "\"default\": 0", "\"default\": 1e999"); },
     "Animation/Grunt.json: /: malformed JSON at line 3 column", false},
    {"LongTokenIsShortened",
     [](const fs::path& c) { Replace(c / "Perks/PerkManager.json", "\"PerkManager\"", "1" + std::string(100000, '0')); },
     "Perks/PerkManager.json: /: malformed JSON at line 2 column 11: number overflow parsing "
     "'1000000000000000000000000000000000000...'",
     true},
    {"DeeplyNestedChildren",
     [](const fs::path& c) {
         // The root object is depth 1 and each pass opens an array and an object, so the 64th pass
         // reaches 1 + 2 * 64 = 129, the first depth above 128. The root text is 16 characters and
         // each pass adds 27, with its brace as the 16th, so that brace stands at 16 + 63 * 27 +
         // 16 = 1733, the column in the message.
         std::string deep = "{\"name\": \"XpObj\"";
         for (int i = 0; i < 20000; ++i) deep += ", \"children\": [{\"name\": \"n\"";
         // Closes each object and array again, so that the text is balanced and depth is the one
         // reason to refuse it.
         for (int i = 0; i < 20000; ++i) deep += "}]";
         Write(c / "Prefabs/SinglePlayer/XpObj.json", deep + "}");
     },
     "Prefabs/SinglePlayer/XpObj.json: /: malformed JSON at line 1 column 1733: nested deeper than 128 levels", true},
    {"PoolCountTooLarge",
     [](const fs::path& c) { Replace(c / "Scenes/Forest.json", "\"count\": 32", "\"count\": 100000000"); },
     "Scenes/Forest.json: /objects/0/components/0/prewarm/0/count: 100000000 is outside [0, 4096]", true},
    {"PoolCountNegative",
     [](const fs::path& c) { Replace(c / "Scenes/Forest.json", "\"count\": 32", "\"count\": -5"); },
     "Scenes/Forest.json: /objects/0/components/0/prewarm/0/count: -5 is outside [0, 4096]", true},
    {"TemplateIsAFolder",
     [](const fs::path& c) {
         // The file has to go first, because a folder cannot be created over a file of the same
         // name.
         fs::remove(c / "Prefabs/SinglePlayer/Enemies/Grunt.json");
         fs::create_directory(c / "Prefabs/SinglePlayer/Enemies/Grunt.json");
     },
     "Prefabs/SinglePlayer/Enemies/Grunt.json: /: the template file is a folder, not a file", true},
    {"TemplateIsAFifo",
     [](const fs::path& c) {
         // Opening a FIFO for reading blocks until a writer comes, so a loader has to look at the
         // file type before it opens the path, or the run would hang here.
         fs::remove(c / "Prefabs/SinglePlayer/Bullets/PlayerBullet.json");
         ASSERT_EQ(::mkfifo((c / "Prefabs/SinglePlayer/Bullets/PlayerBullet.json").c_str(), 0600), 0);
     },
     "Prefabs/SinglePlayer/Bullets/PlayerBullet.json: /: the template file is not a regular file", true},
    {"SceneListWithoutTheWorld",
     [](const fs::path& c) { Write(c / "Scenes/scenes.json", R"({"scenes": ["Scenes/WorldMap"]})"); },
     "its world is scene 1, which Scenes/scenes.json does not list", true},
    {"EmptySceneList",
     [](const fs::path& c) { Write(c / "Scenes/scenes.json", R"({"scenes": []})"); },
     "Scenes/scenes.json: /scenes: the list is empty", false},
    {"EmptyLevelList",
     [](const fs::path& c) { Write(c / "Levels/levels.json", R"({"levels": []})"); },
     "Levels/levels.json: /levels: the list is empty", false},
    {"MinDifficultyAboveMax",
     [](const fs::path& c) { Replace(c / "Levels/levels.json", "\"minDifficulty\": 2.0", "\"minDifficulty\": 99"); },
     "Levels/levels.json: /levels/0/minDifficulty: minDifficulty 99 is above maxDifficulty", false},
    {"WorldMapWithoutMenus",
     [](const fs::path& c) {
         // Every MenusController component taken out, however the file is laid out.
         nlohmann::json scene = nlohmann::json::parse(Slurp(c / "Scenes/WorldMap.json"));
         for (nlohmann::json& object : scene["objects"]) {
             if (!object.contains("components")) continue;
             nlohmann::json& components = object["components"];
             // Runs from the back because erase moves the later elements down, and those have been
             // looked at already. With three components i takes the values 2, 1, 0; the comparison
             // comes before the decrement, so the unsigned index is not used after it wraps.
             for (size_t i = components.size(); i-- > 0;)
                 if (components[i].value("type", "") == "MenusController") components.erase(i);
         }
         // The whole file is laid out anew, which is harmless here since the expected message
         // gives a JSON pointer and no line or column.
         Write(c / "Scenes/WorldMap.json", scene.dump(1));
     },
     "Scenes/WorldMap.json: /objects: the world map (scene 0) has no MenusController", false},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Damage.
// Without it, a failing case would show its parameter as a dump of bytes.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class ContentDamage : public testing::TestWithParam<Damage> {};

// Each case makes its own copy of the content, damages it, runs the validator on it and, if the
// level depends on the damaged file, the game as well.
TEST_P(ContentDamage, IsNamedByTheValidatorAndStopsABrokenLevel) {
    const Damage& damage = GetParam();
    // The process id keeps test processes that run side by side apart. Cases within one process
    // share the folder, one after the other, so each has to start by clearing it.
    const fs::path dir = fs::path(testing::TempDir()) / ("content_damage_" + std::to_string(::getpid()));
    const fs::path content = dir / "content";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(BREACHLINE_CONTENT, content, fs::copy_options::recursive);
    damage.apply(content);
    // The damage could not be applied, so the runs below would prove nothing. The folder left
    // behind is cleared by the next case in this process.
    if (HasFatalFailure()) return;

    const Outcome validated = RunCommand("'" VALIDATE_EXE "' '" + content.string() + "'", dir / "validate.txt");
    // Status 1 means that errors were counted; the validator uses 2 for a usage error and 0 for no
    // errors.
    EXPECT_EQ(validated.exitCode, 1) << validated.err;
    EXPECT_NE(validated.err.find(damage.message), std::string::npos) << validated.err;
    // The long number in LongTokenIsShortened has 100001 characters, so a message that repeated it
    // in full would go far over this limit.
    EXPECT_LT(validated.err.size(), 4000u) << "a damaged value is echoed whole";

    if (damage.levelBreaks) {
        // If the game hangs, timeout ends it after 120 seconds and returns 124, so the check for
        // status 1 fails instead of the test waiting forever.
        const Outcome played = RunCommand("timeout 120 '" BREACHLINE_EXE "' --headless --level 0 --autoplay --fixed-dt 0.05 --content '" +
                                       content.string() + "' --data-dir '" + (dir / "data").string() + "'",
                                   dir / "game.txt");
        EXPECT_EQ(played.exitCode, 1) << played.err;
        EXPECT_NE(played.err.find("cannot play level 0"), std::string::npos) << played.err;
    }
    fs::remove_all(dir);
}

// A level started from the map whose content breaks: the game goes back to the map (a window shows
// why); a headless run stops there with status 1 instead of running on.
TEST(ContentDamageFromTheMap, TheLevelIsLeftForTheMapAndAHeadlessRunStops) {
    const fs::path dir = fs::path(testing::TempDir()) / ("content_damage_map_" + std::to_string(::getpid()));
    const fs::path content = dir / "content";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(BREACHLINE_CONTENT, content, fs::copy_options::recursive);
    // The same damage as in TemplateIsAFolder, but no --level is given below, so the level is
    // reached by way of the map.
    fs::remove(content / "Prefabs/SinglePlayer/Enemies/Grunt.json");
    fs::create_directory(content / "Prefabs/SinglePlayer/Enemies/Grunt.json");
    const fs::path report = dir / "report.json";
    const Outcome played = RunCommand("timeout 120 '" BREACHLINE_EXE "' --headless --autoplay --frames 3000 --content '" +
                                          content.string() + "' --data-dir '" + (dir / "data").string() +
                                          "' --report '" + report.string() + "'",
                                      dir / "game.txt");
    EXPECT_EQ(played.exitCode, 1) << played.err;
    EXPECT_NE(played.err.find("level 0 cannot be played, back to the map: "), std::string::npos) << played.err;
    EXPECT_NE(played.err.find("cannot play level 0: its content failed to load"), std::string::npos) << played.err;
    // With exceptions turned off, a missing or malformed report gives a discarded value. That is
    // not an object, so the next line fails the test and prints the text.
    const nlohmann::json r = nlohmann::json::parse(Slurp(report), nullptr, false);
    ASSERT_TRUE(r.is_object()) << Slurp(report);
    // The braces make a JSON array of three strings; the library would build an object only if
    // each element were itself a pair starting with a string. The second WORLD_MAP is the return
    // after the failed load.
    EXPECT_EQ(r["menus"], nlohmann::json({"WORLD_MAP", "LOADING", "WORLD_MAP"}));
    // Ending below the --frames limit shows that the failure ended the run, not the frame count.
    EXPECT_LT(r["frames"].get<int>(), 3000) << "the run stopped at the failure";
    fs::remove_all(dir);
}

// The generator puts the row's name at the end of the test name in place of an index, as in
// Loaders/ContentDamage.IsNamedByTheValidatorAndStopsABrokenLevel/EmptySceneList.
INSTANTIATE_TEST_SUITE_P(Loaders, ContentDamage, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

} // namespace
