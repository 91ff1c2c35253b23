/*
 * Checks how option texts are accepted or refused, what the defaults mean for play, and how saved,
 * overridden and chosen values combine. Values enter as text by option name and are read back as
 * text, typed fields or JSON. The options in force and the saved ones are separate static sets:
 * Override changes only the first, while Choose also updates the saved set and the store.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "services/GameOptions.h"
#include "store/PreferenceStore.h"
#include "support/HeadlessWorld.h"

namespace {

// The options are static, so they are reset both before and after the test, even when an assertion
// ends it early.
struct ResetOptions {
    ResetOptions() { GameOptions::ResetAll(); }
    ~ResetOptions() { GameOptions::ResetAll(); }
};

// Matching is exact and case-sensitive: "TRUE" and an empty text are refused. The message lists
// the accepted values, or the known names if the name itself is unknown.
TEST(GameOptions, EveryNameTakesExactlyItsValues) {
    struct Case {
        const char* name;
        const char* value;
        bool ok;
        const char* error; // part of the message when refused
    };
    const Case cases[] = {
        {"leftHanded", "true", true, ""},
        {"leftHanded", "yes", false, "leftHanded must be one of true, false, got 'yes'"},
        {"stickSize", "large", true, ""},
        {"stickSize", "huge", false, "small, medium, large"},
        {"stickOpacity", "low", true, ""},
        {"assist", "60", true, ""},
        {"assist", "30", false, "0, 20, 40, 60"},
        {"assist", "", false, "got ''"},
        {"fpsCap", "30", true, ""},
        {"fpsCap", "120", false, "30, 60"},
        {"reducedMotion", "TRUE", false, "true, false"},
        {"leftHand", "true", false, "unknown option 'leftHand' (options: leftHanded, stickSize"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        // Each case starts from fresh defaults, so an accepted value cannot affect the next case.
        GameOptions o;
        const GameOptions before = o;
        std::string error;
        EXPECT_EQ(o.Set(c.name, c.value, error), c.ok);
        if (c.ok) {
            EXPECT_EQ(o.Get(c.name), c.value);
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_EQ(o, before); // a refused value changes nothing
        }
    }
}

// A factor of 1 leaves damage, stick size and opacity as they are. The JSON must carry real
// booleans and numbers, not the texts used by Set and Get.
TEST(GameOptions, DefaultsAreTheGameWithoutOptionsAndReportAsTyped) {
    const GameOptions o;
    EXPECT_FLOAT_EQ(o.DamageTakenFactor(), 1.0f);
    EXPECT_FLOAT_EQ(o.StickScale(), 1.0f);
    EXPECT_FLOAT_EQ(o.StickOpacityFactor(), 1.0f);
    EXPECT_FALSE(o.AssistRule());
    const nlohmann::json j = o.ToJson();
    EXPECT_EQ(j, nlohmann::json::parse(R"({"leftHanded": false, "stickSize": "medium", "stickOpacity": "medium",
        "fixedSticks": false, "autoFire": false, "aimRing": false, "assist": 0, "fpsCap": 60, "reducedMotion": false})"));
    EXPECT_TRUE(j["assist"].is_number_integer());
    // The table's default texts and the defaults of the fields are kept separately, so this
    // catches a change made to only one of them.
    for (const GameOptions::OptionInfo& s : GameOptions::Table()) EXPECT_EQ(o.Get(s.name), s.defaultValue) << s.name;
}

TEST(GameOptions, SavedChoicesLoadAndOverridesLastOneRun) {
    ResetOptions reset;
    testing_support::HeadlessWorld world; // catches the warnings below
    engine::PreferenceStore store;
    // The key is "options." followed by the option name, and the value is stored as text even for
    // a number.
    store.SetString("options.leftHanded", "true");
    store.SetString("options.assist", "45");  // not a value: dropped
    store.SetInt("options.fpsCap", 30);       // not text: dropped
    GameOptions::Load(store);
    EXPECT_TRUE(world.SawLine("warning: saved option assist is not one of 0, 20, 40, 60: the default (0) stands"));
    EXPECT_TRUE(world.SawLine("warning: saved option fpsCap"));
    EXPECT_TRUE(GameOptions::Current().leftHanded);
    EXPECT_EQ(GameOptions::Current().assist, 0);
    EXPECT_EQ(GameOptions::Current().fpsCap, 60);

    std::string error;
    // An override is in force for this run but leaves the saved value at 0.
    ASSERT_TRUE(GameOptions::Override("assist", "40", error));
    EXPECT_EQ(GameOptions::Current().assist, 40);
    EXPECT_EQ(GameOptions::Saved().assist, 0);

    // A choice made in the menu is in force, saved and written to the store.
    ASSERT_TRUE(GameOptions::Choose(store, "stickSize", "small", error));
    // The enum names the step, not the text: "small" is Step::Low.
    EXPECT_EQ(GameOptions::Current().stickSize, GameOptions::Step::Low);
    EXPECT_EQ(store.GetString("options.stickSize", ""), "small");
    EXPECT_FALSE(GameOptions::Choose(store, "stickSize", "tiny", error));
    EXPECT_EQ(store.GetString("options.stickSize", ""), "small");
    // Saving the stick size must not carry the overridden assist value into the store with it.
    EXPECT_FALSE(store.HasKey("options.assist") && store.GetString("options.assist", "") == "40");
}

} // namespace
