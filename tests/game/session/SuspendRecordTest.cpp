// The suspend record's text: what a run writes reads back the same, and a record that could not
// have come from this build is refused with its reason, never half read.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "session/SuspendRecord.h"
#include "support/HeadlessWorld.h"

namespace {

// Checks a suspend record from its in-memory fields through JSON text to the file on disk and
// back. One fully filled record feeds the tests: it is round-tripped, compared byte for byte with
// the JSON library's output, damaged one field at a time, and written to a temporary directory.
// The disk test goes through static calls that share one directory and a background writer, so its
// steps depend on their order.
SuspendRecord Sample() {
    SuspendRecord r;
    r.nodeId = 2;
    r.sessionName = "KQ7M";
    r.room = 5;
    r.health = 73;
    r.shields = 12.5f;
    r.ammo = 4;
    r.dualAmmo = 9;
    // The repeated perk shows that order and duplicates survive the trip; index 1 is the entry the
    // unknown-perk case overwrites.
    r.perks = {E_PERK::DAMAGE, E_PERK::DUAL_WIELD, E_PERK::DAMAGE};
    r.perkXP = 31;
    r.curLevelIdx = 2;
    // 0xffffffff is the largest 32-bit value, so reading the state through a signed int would not
    // bring it back.
    r.random = {1u, 0xffffffffu, 3u, 4u};
    return r;
}

TEST(SuspendRecord, ReadsBackWhatItWrites) {
    const SuspendRecord r = Sample();
    SuspendRecord back;
    std::string why;
    ASSERT_TRUE(SuspendRecord::FromJson(r.ToJson(), back, why)) << why;
    EXPECT_EQ(back.ToJson(), r.ToJson());
    EXPECT_EQ(back.perks, r.perks);
    EXPECT_EQ(back.random, r.random);
}

// The text is composed by hand (into a reused buffer); it stays the layout the JSON library gave it,
// so records written before read the same and look the same.
TEST(SuspendRecord, KeepsTheLayoutOfTheJsonLibrary) {
    const auto library = [](const SuspendRecord& r) {
        nlohmann::json perks = nlohmann::json::array();
        for (E_PERK p : r.perks) perks.push_back(std::string(PerkName(p)));
        // The library's default object type sorts its keys, so the text starts with "experience"
        // whatever the order here, and the handwritten composer has to emit that sorted order.
        const nlohmann::json j = {
            {"format", SuspendRecord::kFormatVersion},
            {"gameVersion", r.gameVersion},
            {"nodeId", r.nodeId},
            {"sessionName", r.sessionName},
            {"room", r.room},
            {"player", {{"health", r.health}, {"shields", r.shields}, {"ammo", r.ammo}, {"dualAmmo", r.dualAmmo}, {"perks", perks}}},
            {"experience", {{"perkXP", r.perkXP}, {"curLevelIdx", r.curLevelIdx}}},
            {"random", r.random},
        };
        return j.dump(2) + "\n";
    };
    // The library stores floats as doubles, so 0.1f prints as 0.10000000149011612 and not 0.1,
    // while 40.0f keeps its ".0".
    const float shields[] = {0.0f, 12.5f, 40.0f, 0.1f, 1.0f / 3.0f, 123456.789f};
    for (float value : shields) {
        SuspendRecord r = Sample();
        r.shields = value;
        EXPECT_EQ(r.ToJson(), library(r)) << value;
    }
    SuspendRecord bare = Sample();
    bare.perks.clear();
    bare.dualAmmo = -1;
    bare.curLevelIdx = -1;
    bare.sessionName = "A\"\\\n\x01";
    EXPECT_EQ(bare.ToJson(), library(bare));
    std::string appended = "kept";
    bare.AppendJson(appended);
    EXPECT_EQ(appended, "kept" + bare.ToJson());
}

TEST(SuspendRecord, RefusesWhatThisBuildCannotResume) {
    struct Case {
        const char* name;
        const char* pointer; // into the sample's JSON
        nlohmann::json value;
        const char* why;
    };
    const Case cases[] = {
        {"other version", "/gameVersion", "9.9.9", "written by version 9.9.9"},
        {"other format", "/format", 2, "no format version"},
        {"format as text", "/format", "1", "no format version"},
        {"no session", "/sessionName", "", "names no session"},
        {"start room", "/room", 0, "\"room\""},
        {"dead player", "/player/health", 0, "\"health\""},
        {"negative ammo", "/player/ammo", -1, "\"ammo\""},
        {"text for a number", "/experience/perkXP", "31", "\"perkXP\""},
        {"unknown perk", "/player/perks/1", "JETPACK", "does not know: \"JETPACK\""},
        {"short generator", "/random", nlohmann::json::array({1, 2, 3}), "generator state"},
        {"negative generator", "/random/0", -1, "generator state"},
        {"no player", "/player", nullptr, "lacks the player"},
    };
    for (const Case& c : cases) {
        // Parsed afresh for each case, so every refusal comes from a single changed value.
        nlohmann::json j = nlohmann::json::parse(Sample().ToJson());
        j[nlohmann::json::json_pointer(c.pointer)] = c.value;
        SuspendRecord out = Sample();
        // The sample's room is 5, so 99 can only remain if the refused parse left the output
        // alone.
        out.room = 99;
        std::string why;
        EXPECT_FALSE(SuspendRecord::FromJson(j.dump(), out, why)) << c.name;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
        EXPECT_EQ(out.room, 99) << c.name << ": nothing is taken from a refused record";
    }
    std::string why;
    SuspendRecord out;
    EXPECT_FALSE(SuspendRecord::FromJson("", out, why));
    EXPECT_FALSE(SuspendRecord::FromJson("[1, 2]", out, why));
    // 1e999 is valid JSON grammar but too large for a double. The number starts at column 12,
    // after the brace, the eight characters of "format" with its quotes, the colon and a space.
    EXPECT_FALSE(SuspendRecord::FromJson(R"({"format": 1e999})", out, why));
    EXPECT_NE(why.find("malformed JSON at line 1 column 12"), std::string::npos) << why;
}

// Records go to disk from the background writer; Flush (and the end of a run) waits for them, and a
// failed write is one error line on the game's thread.
TEST(SuspendRecord, IsWrittenInTheBackgroundAndWaitedFor) {
    testing_support::HeadlessWorld world;
    // The process id keeps test processes running at the same time out of each other's directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bl-suspend-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    SuspendRecord::SetDirectory(dir);
    const auto read = [&] {
        std::ifstream in(dir / SuspendRecord::kFileName);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_TRUE(SuspendRecord::Write(Sample()));
    ASSERT_TRUE(SuspendRecord::Flush());
    EXPECT_EQ(read(), Sample().ToJson());
    const std::optional<SuspendRecord> loaded = SuspendRecord::Load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->ToJson(), Sample().ToJson());
    SuspendRecord::Remove();
    SuspendRecord::Write(Sample());
    // Removing must also win over a write that may still be queued. Flushing before the existence
    // check matters, since a late write could otherwise bring the file back unnoticed.
    SuspendRecord::Remove();
    ASSERT_TRUE(SuspendRecord::Flush());
    EXPECT_FALSE(std::filesystem::exists(dir / SuspendRecord::kFileName));

    // This subdirectory is never created, which is what makes the following writes fail.
    SuspendRecord::SetDirectory(dir / "gone");
    world.ExpectError("suspended run: cannot save");
    // The result is ignored because the failure only comes to light once the background write has
    // run, here through Flush.
    SuspendRecord::Write(Sample());
    EXPECT_FALSE(SuspendRecord::Flush());
    EXPECT_TRUE(world.SawLine("cannot be resumed from here"));
    EXPECT_FALSE(SuspendRecord::Write(Sample())) << "the next write says the last one failed";
    // Also takes the test's path out of the shared state before the directory is deleted. The
    // count below expects the second failure to be logged by now, although no Flush follows that
    // write.
    SuspendRecord::SetDirectory({});
    EXPECT_EQ(world.logLines().size(), 2u) << "one line for each failed write";
    std::filesystem::remove_all(dir);
}

} // namespace
