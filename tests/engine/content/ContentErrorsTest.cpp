/*
 * Feeds broken templates to the content library and checks that each gives one log line with the
 * file, the place inside the JSON and the reason, and leaves no objects behind. The cases sit in a
 * table, and each is written to a scratch folder as the same template and instantiated through the
 * usual path. The other tests cover a template file that does not exist and the rules for resource
 * paths. HeadlessWorld collects the log lines, and an expected error is announced to it before the
 * call that causes it.
 */
#include <gtest/gtest.h>

#include "core/Runtime.h"
#include "engine/content/ContentFixture.h"

namespace testing_support {
namespace {

// One broken template and the error it must give. The text is always written as Prefabs/Bad.json,
// which is what lets a case include itself by naming Prefabs/Bad.
struct BadCase {
    const char* what;
    const char* json;    // Prefabs/Bad.json
    // Slash-separated keys and array positions counted from 0, so /components/1/type is the type
    // of the second component. A text that does not parse has no inner place to name and reports
    // "/".
    const char* pointer; // where the error points
    const char* reason;  // a fragment of the reason
};

// The cases lean on what ContentFixture registers: Mood has only Calm and Angry, and the sound
// catalog knows only Shot and Door. 3000000000 is a valid JSON integer but exceeds the 2147483647
// that a 32-bit int holds. In the wrong-kind case the object Body exists but carries no Marker.
const BadCase kBadCases[] = {
    {"unknown component type", R"({"components": [{"type": "Gauge"}, {"type": "Nope"}]})", "/components/1/type",
     "unknown component type 'Nope'"},
    {"unknown field", R"({"components": [{"type": "Gauge", "sped": 1}]})", "/components/0/sped", "no field 'sped'"},
    {"wrong value type", R"({"components": [{"type": "Gauge", "speed": "fast"}]})", "/components/0/speed",
     "expected a number, got a string"},
    {"integer out of range", R"({"components": [{"type": "Gauge", "hits": 3000000000}]})", "/components/0/hits",
     "out of range"},
    {"unknown enum member", R"({"components": [{"type": "Gauge", "mood": "Sad"}]})", "/components/0/mood",
     "'Sad' is not a member of Mood (Calm, Angry)"},
    {"short vector", R"({"position": [1, 2]})", "/position", "expected an array of 3 numbers, got 2 values"},
    {"bad element deep inside", R"({"children": [{"components": [{"type": "Gauge", "waves": [{"count": 1.5}]}]}]})",
     "/children/0/components/0/waves/0/count", "expected an integer"},
    {"broken reference", R"({"components": [{"type": "Linker", "target": "Body/Nowhere"}], "children": [{"name": "Body"}]})",
     "/components/0/target", "'Body/Nowhere' names no object"},
    {"reference to the wrong kind", R"({"components": [{"type": "Linker", "marker": "Body"}], "children": [{"name": "Body"}]})",
     "/components/0/marker", "no component of the referenced type"},
    {"missing template", R"({"components": [{"type": "Gauge", "spawn": "Prefabs/Ghost"}]})", "/components/0/spawn",
     "template 'Prefabs/Ghost' cannot be loaded"},
    {"template outside the content folder", R"({"template": "../secrets"})", "/template", "not a valid resource path"},
    {"unknown sound", R"({"components": [{"type": "Gauge", "sound": "Boom"}]})", "/components/0/sound",
     "unknown sound 'Boom'"},
    {"unknown layer", R"({"layer": "Lava"})", "/layer", "unknown layer 'Lava'"},
    {"unknown object key", R"({"name": "X", "colour": 1})", "/colour", "unknown object key 'colour'"},
    {"template including itself", R"({"template": "Prefabs/Bad"})", "/template", "includes itself"},
    {"malformed JSON", "{\"name\": \"X\",\n  ]", "/", "malformed JSON"},
};

TEST(ContentErrors, EachBadTemplateGivesOneClearErrorAndIsNotInstantiated) {
    for (const BadCase& c : kBadCases) {
        SCOPED_TRACE(c.what);
        // World and fixture are new for each case, since both the log lines and the remembered
        // failure would otherwise reach the next one.
        HeadlessWorld world;
        world.ExpectError("Bad.json");
        ContentFixture fx;
        fx.Write("Prefabs/Bad.json", c.json);
        EXPECT_EQ(fx.library.Instantiate("Prefabs/Bad"), nullptr);
        EXPECT_EQ(fx.library.Instantiate("Prefabs/Bad"), nullptr); // failure is remembered, not re-logged
        ASSERT_EQ(world.logLines().size(), 1u);
        const std::string& line = world.logLines()[0];
        const std::string file = (fx.root / "Prefabs" / "Bad.json").string();
        // The colons on both sides pin the whole pointer, so an error reported at a parent or a
        // deeper key does not pass.
        EXPECT_NE(line.find(file + ": " + c.pointer + ": "), std::string::npos) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        // A rejected template must not leave a half-built tree in the world.
        EXPECT_EQ(world.runtime().RootCount(), 0u);
        world.Step(); // the program goes on
    }
}

TEST(ContentErrors, MissingTemplateFileNamesThePath) {
    HeadlessWorld world;
    world.ExpectError("missing template");
    ContentFixture fx;
    EXPECT_EQ(fx.library.Load("Prefabs/Absent"), nullptr);
    ASSERT_EQ(world.logLines().size(), 1u);
    EXPECT_NE(world.logLines()[0].find("Absent.json"), std::string::npos);
}

TEST(ContentErrors, ResourcePathsStayInsideTheContentFolder) {
    // Covers the empty path, absolute paths, parent steps at the start and in the middle, an empty
    // segment, a backslash, a drive letter and a trailing slash.
    for (const char* bad : {"", "/etc/passwd", "../x", "Prefabs/../../x", "Prefabs//X", "Prefabs\\X", "C:/x", "Prefabs/"})
        EXPECT_FALSE(engine::TemplateLibrary::ValidResourcePath(bad)) << bad;
    // A dot inside a name is allowed; the parent step ".." is what the list above rejects.
    for (const char* good : {"Prefabs/SinglePlayer/XpObj", "Scenes/World", "a.b/c-d_e"})
        EXPECT_TRUE(engine::TemplateLibrary::ValidResourcePath(good)) << good;
}

} // namespace
} // namespace testing_support
