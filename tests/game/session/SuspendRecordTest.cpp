// The suspend record's text: what a run writes reads back the same, and a record that could not
// have come from this build is refused with its reason, never half read.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "session/SuspendRecord.h"

namespace {

SuspendRecord Sample() {
    SuspendRecord r;
    r.nodeId = 2;
    r.sessionName = "KQ7M";
    r.room = 5;
    r.health = 73;
    r.shields = 12.5f;
    r.ammo = 4;
    r.dualAmmo = 9;
    r.perks = {E_PERK::DAMAGE, E_PERK::DUAL_WIELD, E_PERK::DAMAGE};
    r.perkXP = 31;
    r.curLevelIdx = 2;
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
        nlohmann::json j = nlohmann::json::parse(Sample().ToJson());
        j[nlohmann::json::json_pointer(c.pointer)] = c.value;
        SuspendRecord out = Sample();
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
    EXPECT_FALSE(SuspendRecord::FromJson(R"({"format": 1e999})", out, why));
    EXPECT_NE(why.find("malformed JSON at line 1 column 12"), std::string::npos) << why;
}

} // namespace
