/*
 * Checks which sounds are played, how loud and when, without any real audio: SoundManager reports
 * its plays to a vector, and the tests step time by hand. World sounds are scaled by their
 * distance from the listener rig, while menu and boss sounds are flat. The listener and the
 * recorder are static state shared by the whole program, so SoundWorld sets them and takes them
 * back. The last part leaves the engine alone and compares the file names in content/sounds with
 * the strings found in the JSON content and the C++ sources.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/AudioSource.h"
#include "core/GameObject.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "effects/SoundManager.h"
#include "math/Curve.h"
#include "player/PersistentAudioListener.h"
#include "support/HeadlessWorld.h"

namespace sound_test {
namespace {

using engine::Vec3;

// A sound service with the shipped falloff (full to 5 units, silent past 30) and a listener rig at
// the origin; every play is recorded.
struct SoundWorld {
    testing_support::HeadlessWorld w;
    SoundManager* sound = nullptr;
    engine::GameObject* rig = nullptr;
    std::vector<SoundManager::Played> plays;

    SoundWorld() {
        sound = w.Create("Sound")->AddComponent<SoundManager>();
        // Not straight, so that the curve, not a lerp, is seen: 1 - f^2.
        sound->attenuationFalloffCurve = engine::Curve({{0, 1, 0, 0}, {1, 0, -2, 0}});
        rig = w.Create("Rig");
        SoundManager::SetListener(rig);
        SoundManager::RecordPlays(&plays);
    }
    // Both static pointers lead into this object, to its world and its vector, so they are cleared
    // before the members are destroyed.
    ~SoundWorld() {
        SoundManager::RecordPlays(nullptr);
        SoundManager::SetListener(nullptr);
    }
};

TEST(SoundManager, WorldSoundsFallOffWithGroundDistanceFromTheRig) {
    SoundWorld s;
    struct Case {
        const char* what;
        Vec3 at;
        float loudness; // of a sound at volume 0.8
    };
    // By 1 - f^2 this is 0.75, where a straight line would give 0.5.
    const float curveAtHalf = s.sound->attenuationFalloffCurve.Evaluate(0.5f);
    ASSERT_GT(curveAtHalf, 0.55f); // the test curve bulges above the straight line
    // The curve is read at (distance - 5) / 25, with the height left out of the distance. The
    // diagonal point is 17.5 units away, as 0.6 and 0.8 make a unit vector, so f = 12.5 / 25 = 0.5
    // and the loudness 0.8 x 0.75 = 0.6. The point 40 units up is only 3 away on the ground and
    // stays at full volume.
    const Case cases[] = {
        {"beside the rig", {1, 0, 0}, 0.8f},
        {"inside the start, high above", {3, 40, 0}, 0.8f},
        {"at the start", {0, 0, 5}, 0.8f * s.sound->attenuationFalloffCurve.Evaluate(0)},
        {"halfway, diagonally", {17.5f * 0.6f, -7, 17.5f * 0.8f}, 0.8f * curveAtHalf},
        {"just inside the end", {29.9f, 0, 0}, 0.8f * s.sound->attenuationFalloffCurve.Evaluate(24.9f / 25)},
        {"beyond the end", {30.5f, 0, 0}, 0},
        {"far below, beyond the end", {0, -3, -31}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.plays.clear();
        // Attenuate gives the bare factor, so the sound's own volume of 0.8 is divided out.
        EXPECT_NEAR(SoundManager::Attenuate({}, c.at), c.loudness / 0.8f, 1e-4);
        SoundManager::PlaySoundAt("impact_wall", c.at, 0.8f);
        if (c.loudness <= 0) {
            EXPECT_TRUE(s.plays.empty()); // silent sounds are not played at all
            continue;
        }
        ASSERT_EQ(s.plays.size(), 1u);
        // The falloff is already in the volume, so the sound is played flat; a positional play
        // would weaken it by distance again.
        EXPECT_FALSE(s.plays[0].positional);
        EXPECT_NEAR(s.plays[0].volume, c.loudness, 1e-4);
    }
    // The rig, not the origin, is the listener.
    s.rig->transform().SetPosition({100, 0, 0});
    // Now 1 unit from the rig on the ground, and so full; the origin, 100 units away, is silent.
    EXPECT_FLOAT_EQ(SoundManager::ListenerAttenuation({101, 5, 0}), 1.0f);
    EXPECT_FLOAT_EQ(SoundManager::ListenerAttenuation({0, 0, 0}), 0.0f);
}

TEST(SoundManager, WithoutARigWorldSoundsArePositionalAndSilentVolumesPlayNothing) {
    SoundWorld s;
    SoundManager::SetListener(nullptr);
    // With the rig at the origin, 50 units would be past the end and silent. Without one the
    // volume is passed on unchanged and the sound keeps its position.
    SoundManager::PlaySoundAt("impact_wall", {50, 0, 0}, 0.5f);
    SoundManager::PlaySoundAt("impact_wall", {0, 0, 0}, 0);
    SoundManager::PlaySound2D("menu_back", -1);
    // Only the first call counts: volumes of 0 and -1 are dropped.
    ASSERT_EQ(s.plays.size(), 1u);
    EXPECT_TRUE(s.plays[0].positional);
    EXPECT_FLOAT_EQ(s.plays[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(SoundManager::ListenerAttenuation({50, 0, 0}), 1.0f);
}

TEST(SoundManager, ASequencePlaysEachClipAfterItsWaitFromThePreviousOne) {
    SoundWorld s;
    // One clip against two waits: the waits set the number of plays, so a single clip still gives
    // two.
    const engine::SoundRef clips[] = {{"enemy_death"}};
    const float waits[] = {0.2f, 0.5f};
    const double start = engine::Time::time();
    std::vector<double> at;
    SoundManager::PlaySoundSequence(clips, {2, 0, 0}, waits);
    SoundManager::PlaySoundSequence({}, {2, 0, 0}, waits); // no clips: nothing at all
    while (engine::Time::time() < start + 1.0) {
        const size_t before = s.plays.size();
        s.w.Step();
        // The time is taken after the step in which the play appeared, so it can lie up to a frame
        // past the due time.
        if (s.plays.size() > before) at.push_back(engine::Time::time() - start);
    }
    ASSERT_EQ(at.size(), 2u);
    EXPECT_NEAR(at[0], 0.2, 1.0 / 60 + 1e-6);
    // The second wait runs from the first play, 0.2 + 0.5 = 0.7 s. Each wait can end a frame late,
    // so two frames are allowed here.
    EXPECT_NEAR(at[1], 0.7, 2.0 / 60 + 1e-6);
    EXPECT_EQ(s.plays[0].name, "enemy_death");
}

TEST(SoundManager, TheMenuMusicFadesOutInSixTenthsOfASecondAndIsReadyAgain) {
    SoundWorld s;
    auto* music = s.w.Create("Music")->AddComponent<engine::AudioSource>();
    music->volume = 0.3f;
    s.sound->menuMusic = music;
    SoundManager::StopMenuMusic();
    // 0.05 s before the end of the fade; on a straight fade from 0.3 the volume would be about
    // 0.025 here.
    s.w.Advance(0.55);
    EXPECT_TRUE(s.sound->fading);
    EXPECT_GT(music->volume, 0.0f);
    EXPECT_LT(music->volume, 0.1f);
    s.w.Advance(0.1);
    EXPECT_FALSE(s.sound->fading);
    // The volume is put back once the fade is over; left at 0, the next music on this source would
    // be silent.
    EXPECT_FLOAT_EQ(music->volume, 0.3f);
}

TEST(SoundManager, TheBossIntroductionPlaysItsStingFlat) {
    SoundWorld s;
    SoundManager::PlayBossIntro(); // none set: nothing
    s.sound->bossIntro.name = "boss_intro";
    SoundManager::PlayBossIntro();
    // A single play shows that the call made before a clip was named added nothing.
    ASSERT_EQ(s.plays.size(), 1u);
    EXPECT_EQ(s.plays[0].name, "boss_intro");
    EXPECT_FLOAT_EQ(s.plays[0].volume, 1.0f);
}

TEST(SoundManager, MenuSoundsPlayFlatAtFullVolumeAndTheListenerFollowsTheRig) {
    SoundWorld s;
    s.sound->menuForward.name = "menu_forward";
    s.sound->menuBack.name = "menu_back";
    s.sound->menuError.name = "menu_error";
    s.sound->PlayMenuSound(true);
    s.sound->PlayMenuSound(false);
    s.sound->PlayMenuError();
    ASSERT_EQ(s.plays.size(), 3u);
    const char* expected[] = {"menu_forward", "menu_back", "menu_error"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(s.plays[i].name, expected[i]);
        EXPECT_FLOAT_EQ(s.plays[i].volume, 1.0f);
        EXPECT_FALSE(s.plays[i].positional);
    }

    PersistentAudioListener::Move({4, 5, 6}); // none yet: nothing happens
    engine::GameObject* ears = s.w.Create("AudioListener");
    // Move reaches the component through static state, so it works right after this line, without
    // a step.
    ears->AddComponent<PersistentAudioListener>();
    PersistentAudioListener::Move({7, 2, -3});
    EXPECT_EQ(ears->transform().position(), Vec3(7, 2, -3));
}

} // namespace
} // namespace sound_test

namespace clip_users {

namespace fs = std::filesystem;

// Every string of a JSON document, keys left out.
void Strings(const nlohmann::json& j, std::set<std::string>& out) {
    // Numbers, booleans and nulls match no branch and are skipped.
    if (j.is_string()) out.insert(j.get<std::string>());
    else if (j.is_array())
        for (const auto& v : j) Strings(v, out);
    else if (j.is_object())
        for (const auto& [key, v] : j.items()) Strings(v, out);
}

// Every double-quoted literal of a source file (clips the code names itself, such as the doors'
// sounds of rooms built from tile maps).
void Literals(const fs::path& file, std::set<std::string>& out) {
    std::ifstream in(file);
    const std::string code((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Quotes are taken in pairs: f("a", "b") yields a and b. A last quote without a partner ends
    // the scan.
    for (size_t open = code.find('"'); open != std::string::npos;) {
        const size_t close = code.find('"', open + 1);
        if (close == std::string::npos) break;
        out.insert(code.substr(open + 1, close - open - 1));
        // The search goes on behind the closing quote; starting at it would take the text between
        // two literals for a literal.
        open = code.find('"', close + 1);
    }
}

// A clip that no content and no code names is a sound the player never hears: every one shipped
// has its user.
TEST(SoundClips, EveryShippedClipIsNamedByContentOrCode) {
    const fs::path root = BREACHLINE_SOURCE_DIR;
    const fs::path sounds = root / "content" / "sounds";
    std::set<std::string> named;
    for (const auto& e : fs::recursive_directory_iterator(root / "content")) {
        // Files lying directly in the sounds folder are left out, so that a clip is not counted as
        // used by its own folder.
        if (!e.is_regular_file() || e.path().extension() != ".json" || e.path().parent_path() == sounds) continue;
        std::ifstream in(e.path());
        // Parsing runs with exceptions off: a file that is not valid JSON gives a discarded value,
        // which adds no strings.
        Strings(nlohmann::json::parse(in, nullptr, false), named);
    }
    // The tests' folder is not searched, so a clip named only by a test still counts as unused.
    for (const char* dir : {"game", "app"})
        for (const auto& e : fs::recursive_directory_iterator(root / dir))
            if (e.is_regular_file() && (e.path().extension() == ".cpp" || e.path().extension() == ".h"))
                Literals(e.path(), named);
    int clips = 0;
    for (const auto& e : fs::directory_iterator(sounds)) {
        ++clips;
        // The name without its extension is what content and code use, as in "enemy_death".
        const std::string clip = e.path().stem().string();
        EXPECT_TRUE(named.count(clip)) << clip << " is shipped but nothing plays it";
    }
    // With an empty folder the loop above would check nothing and the test would pass.
    EXPECT_GT(clips, 60);
}

} // namespace clip_users
