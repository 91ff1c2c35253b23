// The preference layer and the game data over an in-memory store: defaults, the write-behind
// doubles, the verification value, currencies, the account level table and level progress.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "audio/Audio.h"
#include "audio/AudioSystem.h"
#include "audio/NullAudioDevice.h"
#include "core/GameObject.h"
#include "player/Body.h"
#include "progression/GameData.h"
#include "progression/TavPlayerPrefs.h"
#include "services/AnalyticsManager.h"
#include "store/PreferenceStore.h"
#include "support/HeadlessWorld.h"
#include "ui/MenusController.h"

namespace {

using engine::PreferenceStore;

// SHA-1 of no bytes at all.
constexpr const char* kEmptySha1 = "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709";

// Gives each test an empty store of its own, made current because the preference and game data
// calls are static and are never handed one. The cache of pending doubles is static as well, so it
// is cleared on both sides of a test to keep one test's values out of the next.
struct SavedData : ::testing::Test {
    testing_support::HeadlessWorld world;
    PreferenceStore store;

    SavedData() {
        PreferenceStore::SetCurrent(&store);
        TavPlayerPrefs::ClearCache();
    }
    // Runs before the members are destroyed, so the current store is unset while the store still
    // exists.
    ~SavedData() override {
        TavPlayerPrefs::ClearCache();
        PreferenceStore::SetCurrent(nullptr);
    }
    // Entry i of levelUpValues is the XP needed to get from level i to level i + 1, not a running
    // total.
    GameData* MakeGameData(std::vector<int32_t> levelUpValues) {
        engine::GameObject* o = world.Create("GameData");
        auto* data = o->AddComponent<GameData>();
        data->levelUpValues = std::move(levelUpValues);
        return data;
    }
};

TEST_F(SavedData, AFreshStoreReadsTheDefaults) {
    EXPECT_EQ(GameData::NumCoins(), 90);
    EXPECT_EQ(GameData::NumPremium(), 5);
    EXPECT_EQ(GameData::NumEnergy(), 5);
    EXPECT_EQ(GameData::MaxEnergy(), 5);
    EXPECT_EQ(GameData::GetCurrentTotalXP(), 0);
    EXPECT_EQ(GameData::GetHighestLevel(), 0);
    for (int node : {0, 1, 7}) EXPECT_EQ(GameData::GetNodeProgress(node), 0.0f);
    EXPECT_FALSE(GameData::ValidPriorProgress());
    // -1 stands for no prior progress, which keeps it apart from a real old best of 0.
    EXPECT_EQ(GameData::GetPriorProgress(), -1.0f);
    EXPECT_TRUE(GameData::GetSoundStatus());
    // Reading wrote nothing.
    EXPECT_TRUE(store.values().empty());
}

TEST_F(SavedData, TheVerificationValueOfAnEmptyStoreHashesNoText) {
    EXPECT_EQ(TavPlayerPrefs::GetVerificationHash(), std::string(kEmptySha1) + "_4");
    // "numCoins" as the game stores it is an int, which the hash reads as text: it still adds nothing.
    GameData::AddCoins(10);
    EXPECT_EQ(TavPlayerPrefs::GetVerificationHash(), std::string(kEmptySha1) + "_4");
    // As text it counts ("abc" → A9993E36...).
    TavPlayerPrefs::SetString("numCoins", "abc");
    EXPECT_EQ(TavPlayerPrefs::GetVerificationHash(), "A9993E364706816ABA3E25717850C26C9CD0D89D_4");
    EXPECT_TRUE(TavPlayerPrefs::Save());
    // Save writes the verification value under "ver", which is what the start-up comparison reads
    // back.
    EXPECT_EQ(store.GetString("ver", ""), "A9993E364706816ABA3E25717850C26C9CD0D89D_4");
}

TEST_F(SavedData, TheStartUpComparisonSaysWhatItFound) {
    // One game start: a new TavPlayerPrefs component makes the comparison, and the step lets it
    // run and the destroyed object go, so the next call begins with a new component.
    const auto startUp = [&] {
        world.ClearLog();
        engine::GameObject* o = world.Create("Prefs");
        o->AddComponent<TavPlayerPrefs>();
        engine::Runtime::Destroy(o);
        world.Step();
    };
    std::vector<std::string> info;
    engine::Log::SetSink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) ADD_FAILURE() << line;
        info.emplace_back(line);
    });
    startUp(); // fresh: skipped quietly (the line goes through the logging switch)
    ASSERT_FALSE(info.empty());
    // The first brackets are empty because nothing has been stored under "ver" yet.
    EXPECT_EQ(info[0], "Comparing stored hash () to actual hash (" + std::string(kEmptySha1) + "_4)...");
    // A first run logs the two values and stops there, with no verdict line.
    EXPECT_EQ(info.size(), 1u);
    // Stores the current value, so the next start finds both sides equal.
    TavPlayerPrefs::Save();
    info.clear();
    startUp();
    EXPECT_EQ(info.back(), "<color=green>Comparison SUCCEEDED</color>");
    store.SetInt("numSessions", 3); // not a first run any more, and the stored value is off
    store.SetString("ver", "0000_4");
    info.clear();
    startUp();
    EXPECT_EQ(info.back(), "<color=red>Comparison FAILED</color>");
    // The sink holds a reference to the local info, so it must be removed before the test returns.
    engine::Log::SetSink({});
}

TEST_F(SavedData, DoublesWaitInTheCacheUntilTheFlush) {
    engine::GameObject* o = world.Create("Prefs");
    o->AddComponent<TavPlayerPrefs>();
    world.Step(); // the first frame flushes (nothing yet) and sets the next flush 5 s on
    TavPlayerPrefs::SetDouble("k", 1.25, false);
    TavPlayerPrefs::SetDouble("k", 1.5, false); // only the second reaches the store
    // The read is answered from the cache, as the store has no such key yet.
    EXPECT_EQ(TavPlayerPrefs::GetDouble("k", 0), 1.5);
    EXPECT_FALSE(store.HasKey("k"));
    // The flush is due 5 s after the first frame: at 4.5 s the key is still missing, and at 5.5 s
    // it has been written.
    world.Advance(4.5);
    EXPECT_FALSE(store.HasKey("k"));
    world.Advance(1.0);
    // Doubles are stored as text with two decimals, so 1.5 becomes "1.50" and, further down,
    // -2.346 becomes "-2.35".
    EXPECT_EQ(store.GetString("k", ""), "1.50");
    EXPECT_EQ(TavPlayerPrefs::GetDouble("k", 0), 1.5);
    // force: the next frame flushes.
    TavPlayerPrefs::SetDouble("k", -2.346, true);
    world.Step();
    EXPECT_EQ(store.GetString("k", ""), "-2.35");
    // A save takes pending doubles with it.
    TavPlayerPrefs::SetDouble("late", 3, false);
    TavPlayerPrefs::Save();
    EXPECT_EQ(store.GetString("late", ""), "3.00");
    // A missing key reads as its default through the two-decimal text.
    EXPECT_EQ(TavPlayerPrefs::GetDouble("missing", 1.234), 1.23);
}

TEST_F(SavedData, StoredTextThatDoesNotParseReadsAsTheDefault) {
    store.SetString("d", "twelve");
    store.SetString("t", "yesterday");
    // One day after the epoch, so the fallback cannot be mistaken for a zero time.
    const auto fallback = std::chrono::system_clock::from_time_t(86400);
    EXPECT_EQ(TavPlayerPrefs::GetDouble("d", 4.0), 4.0);
    EXPECT_EQ(TavPlayerPrefs::GetTime("t", fallback), fallback);
    EXPECT_TRUE(world.SawLine("\"d\" holds 'twelve'"));
    EXPECT_TRUE(world.SawLine("\"t\" holds 'yesterday'"));
    // Times are ISO 8601 text and read back to the second.
    const auto when = std::chrono::system_clock::from_time_t(1798243200 + 3723); // 2026-12-26 01:02:03 UTC
    TavPlayerPrefs::SetTime("t", when);
    EXPECT_EQ(store.GetString("t", ""), "2026-12-26T01:02:03Z");
    EXPECT_EQ(TavPlayerPrefs::GetTime("t", fallback), when);
    TavPlayerPrefs::DateTime parsed;
    // In turn: a day February does not have, a space in place of the T, no closing Z, and a
    // thirteenth month.
    for (const char* bad : {"2026-02-30T00:00:00Z", "2026-12-26 01:02:03Z", "2026-12-26T01:02:03", "2026-13-01T00:00:00Z"})
        EXPECT_FALSE(TavPlayerPrefs::ParseTime(bad, parsed)) << bad;
    // A fraction of a second is accepted on reading, although SetTime writes whole seconds.
    EXPECT_TRUE(TavPlayerPrefs::ParseTime("2026-12-26T01:02:03.250Z", parsed));
}

TEST_F(SavedData, BoolsAreOneOrZeroAndAnythingElseIsFalse) {
    TavPlayerPrefs::SetBool("b", true);
    EXPECT_EQ(store.GetInt("b", -1), 1);
    store.SetInt("b", 2);
    // Only a stored 1 reads as true. The default of true does not help here, because it is used
    // just for a missing key.
    EXPECT_FALSE(TavPlayerPrefs::GetBool("b", true));
    EXPECT_TRUE(TavPlayerPrefs::GetBool("missing", true));
    EXPECT_FALSE(TavPlayerPrefs::GetBool("missing", false));
}

TEST_F(SavedData, SpendingNeedsTheBalanceAndEnergyStopsAtItsCap) {
    EXPECT_FALSE(GameData::SpendCoins(91));
    EXPECT_EQ(GameData::NumCoins(), 90);
    EXPECT_TRUE(GameData::SpendCoins(90));
    EXPECT_EQ(GameData::NumCoins(), 0);
    EXPECT_FALSE(GameData::SpendPremium(6));
    EXPECT_TRUE(GameData::SpendPremium(5));
    // Energy is already at its cap of 5, so adding 10 changes nothing.
    GameData::AddEnergy(10);
    EXPECT_EQ(GameData::NumEnergy(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(GameData::SpendEnergy());
    EXPECT_FALSE(GameData::SpendEnergy());
    GameData::IncreaseMaxEnergy();
    // The balance is 0 and the cap now 6, so 0 + 10 is cut to 6.
    GameData::AddEnergy(10);
    EXPECT_EQ(GameData::NumEnergy(), 6);
}

TEST_F(SavedData, TheAccountLevelFollowsTheTable) {
    MakeGameData({100, 200});
    struct Case {
        int32_t xp, level;
    };
    // With the table {100, 200}, level 1 starts at 100 XP and level 2 at 100 + 200 = 300. XP past
    // the last entry stays at level 2.
    for (const Case c : {Case{0, 0}, Case{99, 0}, Case{100, 1}, Case{299, 1}, Case{300, 2}, Case{5000, 2}})
        EXPECT_EQ(GameData::GetLevel(c.xp), c.level) << c.xp;
    // GotXP adds to the total and returns whether the level went up; 99 of the 100 needed does
    // not.
    EXPECT_FALSE(GameData::GotXP(99));
    EXPECT_EQ(GameData::GetNormalizedCurLevelXP(), 0.99f);
    EXPECT_TRUE(GameData::GotXP(51));
    EXPECT_EQ(GameData::GetCurrentLevel(), 1);
    // 99 + 51 = 150 XP in total, less the 100 spent on reaching level 1, leaves 50.
    EXPECT_EQ(GameData::GetCurrentLevelXP(), 50);
    EXPECT_EQ(GameData::GetNextLevelRequiredXP(), 200);
    // 150 + 150 = 300, exactly the start of level 2, so reaching a threshold is enough.
    EXPECT_TRUE(GameData::GotXP(150));
    EXPECT_EQ(GameData::GetCurrentLevel(), 2);
    EXPECT_EQ(GameData::GetRequiredXP(2), 0); // past the table: no entry
}

TEST_F(SavedData, OnlyABetterProgressIsKeptAndRemembersTheOldBest) {
    EXPECT_TRUE(GameData::SubmitNodeProgress(3, 0.5f));
    EXPECT_EQ(GameData::GetPriorProgress(), 0.0f);
    GameData::ClearPriorProgress();
    // Equalling the best does not count as better. A refused score also leaves the prior progress
    // cleared, which is checked below.
    EXPECT_FALSE(GameData::SubmitNodeProgress(3, 0.5f));
    EXPECT_FALSE(GameData::SubmitNodeProgress(3, 0.4f));
    EXPECT_FALSE(GameData::ValidPriorProgress());
    EXPECT_EQ(GameData::GetNodeProgress(3), 0.5f);
    EXPECT_TRUE(GameData::SubmitNodeProgress(3, 0.6f));
    // The prior progress is the best that was just beaten, 0.5, not the new 0.6.
    EXPECT_EQ(GameData::GetPriorProgress(), 0.5f);
    EXPECT_EQ(GameData::GetNodeProgress(3), 0.6f);
    EXPECT_EQ(GameData::GetNodeProgress(4), 0.0f);
    EXPECT_EQ(store.GetFloat("node3Progress", 0), 0.6f);

    // The event list is shared, so it is emptied first and the last entry must come from
    // PassedLevel.
    AnalyticsManager::ClearRecentEvents();
    GameData::PassedLevel();
    EXPECT_EQ(GameData::GetHighestLevel(), 1);
    ASSERT_FALSE(AnalyticsManager::RecentEvents().empty());
    // The event carries the level that was passed, 0, while the stored highest level has already
    // moved to 1.
    EXPECT_EQ(AnalyticsManager::RecentEvents().back().data["Level Number"], "0");
}

TEST_F(SavedData, SoundOnMeansAudibleAndTheStoredFlagHoldsFromTheStart) {
    engine::AudioSystem audio(std::make_unique<engine::NullAudioDevice>());
    GameData::ToggleSound(true);
    EXPECT_EQ(engine::Audio::masterVolume(), 1.0f);
    GameData::ToggleSound(false);
    EXPECT_EQ(engine::Audio::masterVolume(), 0.0f);
    EXPECT_FALSE(GameData::GetSoundStatus());
    // Turned up by hand, so the silence checked below can only come from the stored flag.
    engine::Audio::SetMasterVolume(1.0f);
    MakeGameData({}); // the next start: the stored flag is applied
    EXPECT_EQ(engine::Audio::masterVolume(), 0.0f);
}

// The next start hears the volumes and the mute the options stored, as soon as the menus exist.
TEST_F(SavedData, TheStoredVolumesAndMuteApplyWhenTheMenusStart) {
    engine::AudioSystem audio(std::make_unique<engine::NullAudioDevice>());
    store.SetFloat("musicVolume", 0.3f);
    store.SetFloat("effectsVolume", 0.6f);
    MakeGameData({});
    GameData::ToggleSound(false); // the sound switch set to off
    // The switch above already muted the sound, so the volume is raised again to show that the
    // menus apply the stored mute. GameData started before the switch was set and cannot have done
    // it.
    engine::Audio::SetMasterVolume(1.0f);
    world.Create("Menus")->AddComponent<MenusController>();
    EXPECT_EQ(engine::Audio::masterVolume(), 0.0f);
    EXPECT_FLOAT_EQ(engine::Audio::groupVolume(engine::AudioGroup::Music), 0.3f);
    EXPECT_FLOAT_EQ(engine::Audio::groupVolume(engine::AudioGroup::Effects), 0.6f);
    // No volume was stored for the interface group; it follows the effects volume.
    EXPECT_FLOAT_EQ(engine::Audio::groupVolume(engine::AudioGroup::Interface), 0.6f);
}

TEST_F(SavedData, BodyUnlocksAndTheSelectedBodyAreStored) {
    engine::GameObject* o = world.Create("Part");
    auto* part = o->AddComponent<BodyPart>();
    part->id = "gary_head";
    // The id is set after the component is added, and the step gives the part its first frame to
    // look that id up in the store.
    world.Step();
    EXPECT_FALSE(part->unlocked); // never stored: locked
    part->Unlock();
    EXPECT_EQ(store.GetInt("gary_head", -1), 1);
    part->Lock();
    // Locking writes 0 and keeps the key, so a locked part differs in the store from one never
    // touched.
    EXPECT_EQ(store.GetInt("gary_head", -1), 0);
    part->Unlock();
    // A second part with the same id stands for the next start: its unlocked state can only come
    // from the store.
    engine::GameObject* again = world.Create("Part again");
    auto* reread = again->AddComponent<BodyPart>();
    reread->id = "gary_head";
    world.Step();
    EXPECT_TRUE(reread->unlocked);

    engine::GameObject* b = world.Create("Body");
    auto* body = b->AddComponent<Body>();
    body->id = "_Jin";
    EXPECT_TRUE(body->Select());
    EXPECT_EQ(store.GetString("selectedBody", ""), "_Jin");
}

} // namespace
