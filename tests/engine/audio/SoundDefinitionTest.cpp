/*
 * Takes JSON sound definitions through parsing and synthesis and checks the samples that come out,
 * then does the same for whole folders through the library. Make turns one text into a clip, and
 * the tests measure it with Peak and Crossings over sample ranges instead of comparing full
 * waveforms. The timed cases set 8000 samples a second, so a time in the JSON becomes an exact
 * sample index. Tests of bad input look for a fragment of the error text that holds the file, the
 * key and the reason.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "audio/AudioClipLibrary.h"
#include "audio/ClipSynthesizer.h"
#include "audio/SoundDefinitionParser.h"
#include "support/HeadlessWorld.h"

using namespace engine;

namespace {

// A failed parse is recorded with its message but does not stop here, because EXPECT_TRUE is not
// fatal. Synthesis then runs on whatever the parser left in the definition, so the first failure
// reported is the one to read.
std::shared_ptr<AudioClip> Make(const std::string& json) {
    SoundDefinition def;
    std::string error;
    EXPECT_TRUE(SoundDefinitionParser::Parse(json, "test.json", def, error)) << error;
    return ClipSynthesizer::Synthesize(def, "test");
}

// Largest absolute sample in the half-open range from..to. The end is clipped to the clip's size,
// and an empty range gives 0, so a check for silence proves something only if the clip's length
// has been checked first.
float Peak(const std::vector<float>& s, size_t from, size_t to) {
    float p = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, std::abs(s[i]));
    return p;
}

// Counts sign changes between neighbouring samples, about two per cycle of a tone. Zero counts as
// positive, so a run of zeros adds nothing. Unlike Peak, the end is not clipped: the caller must
// keep it within the clip.
int Crossings(const std::vector<float>& s, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n;
}

TEST(SoundDefinition, BadDefinitionsNameTheFileTheKeyAndTheReason) {
    struct Case {
        const char* json;
        // A fragment of the message, beginning at the file name. Array positions count from 0, so
        // the misspelt key in the second part is reported under parts[1]. The cut-off JSON text is
        // 30 characters long, and its error points at column 31, just past the end.
        const char* expected;
    } cases[] = {
        {R"({"parts": [{"type": "tone", "waveform": "squar", "frequency": 440, "duration": 0.1}]})",
         "shot.json: parts[0].waveform: unknown waveform \"squar\""},
        {R"({"parts": [{"type": "tone", "frequency": 440, "duration": 0.1},
                       {"type": "tone", "frequncy": 440, "duration": 0.1}]})",
         "shot.json: parts[1].frequncy: unknown key"},
        {R"({"parts": [{"type": "tone", "frequency": 440}]})", "shot.json: parts[0].duration: missing"},
        {R"({"parts": [{"type": "tone", "duration": 0.1}]})", "shot.json: parts[0].frequency: missing"},
        {R"({"parts": [{"type": "noise", "duration": 0.1, "volume": 9}]})", "shot.json: parts[0].volume: 9 is outside"},
        {R"({"parts": [{"type": "noise", "duration": 0.1, "envelope": {"sustain": "high"}}]})",
         "shot.json: parts[0].envelope.sustain: expected a number"},
        {R"({"parts": [{"type": "tone", "duration": 0.1, "notes": [440, -3]}]})", "shot.json: parts[0].notes[1]"},
        {R"({"parts": [{"type": "chord", "duration": 0.1}]})", "shot.json: parts[0].type: unknown type \"chord\""},
        {R"({"parts": []})", "shot.json: parts: expected a non-empty array"},
        {R"({"sampleRate": 44100})", "shot.json: parts: missing"},
        {R"({"parts": [{"type": "noise", "duration": 50, "repeat": 3}]})", "shot.json: parts[0]: ends after"},
        {R"({"parts": [ {"type": "noise", )", "shot.json: malformed JSON at line 1 column 31: syntax error"},
        {R"([1, 2])", "shot.json: (top level): expected an object"},
    };
    // Each case gets a fresh definition and error string, so nothing carries over from the case
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        SoundDefinition def;
        std::string error;
        EXPECT_FALSE(SoundDefinitionParser::Parse(c.json, "sounds/shot.json", def, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(SoundDefinition, LibraryLogsABadFileAndLoadsTheRest) {
    testing_support::HeadlessWorld world;
    auto dir = std::filesystem::temp_directory_path() / "bl_sound_defs_test";
    // Clears what an earlier run may have left, since a failed ASSERT below returns before the
    // final cleanup.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the library reads them.
    std::ofstream(dir / "good.json") << R"({"parts": [{"type": "tone", "frequency": 440, "duration": 0.1}]})";
    std::ofstream(dir / "bad.json") << R"({"parts": [{"type": "tone", "frequency": 440, "duration": -1}]})";
    std::ofstream(dir / "notes.txt") << "not a sound";

    world.ExpectError("bad.json: parts[0].duration");
    AudioClipLibrary library;
    // Of the three files only good.json counts: bad.json has a negative duration and notes.txt is
    // not a definition.
    EXPECT_EQ(library.LoadDirectory(dir.string()), 1);
    ASSERT_TRUE(library.Find("good"));
    EXPECT_FALSE(library.Find("bad"));
    EXPECT_TRUE(world.SawLine("bad.json: parts[0].duration"));
    std::filesystem::remove_all(dir);
}

// A square wave has the same magnitude through its whole cycle, so the peak of a short range reads
// the envelope times the volume. At 8 kHz the attack covers samples 4000 to 5600, the decay runs
// to 7200, the sustain to 10400 and the release to 12000.
TEST(SoundDefinition, ToneAmplitudeEnvelopeAndLength) {
    auto clip = Make(R"({"sampleRate": 8000, "parts": [{"type": "tone", "waveform": "square", "frequency": 100,
        "start": 0.5, "duration": 1.0, "volume": 0.8, "envelope": {"attack": 0.2, "decay": 0.2, "sustain": 0.5, "release": 0.2}}]})");
    const auto& s = clip->samples();
    ASSERT_EQ(s.size(), 12000u); // 1.5 s at 8 kHz
    EXPECT_EQ(Peak(s, 0, 4000), 0.0f);            // silent before its start
    EXPECT_NEAR(Peak(s, 5560, 5600), 0.8f, 0.01f); // end of the attack: full
    EXPECT_NEAR(Peak(s, 7300, 10300), 0.4f, 1e-4f); // sustain at half
    // Ten samples before the end the release has 10/1600 of its way left: 0.5 * 10/1600 * 0.8 =
    // 0.0025, just under the limit.
    EXPECT_LT(Peak(s, 11990, 12000), 0.003f);      // released to nothing

    struct EnvCase {
        float t, expected;
    } env[] = {{0.0f, 0.0f}, {0.1f, 0.5f}, {0.2f, 1.0f}, {0.3f, 0.75f}, {0.5f, 0.5f}, {0.9f, 0.25f}, {1.0f, 0.0f}};
    Envelope e{0.2f, 0.2f, 0.5f, 0.2f};
    // The same envelope on a one-second note, sampled inside and at the edges of its phases. At
    // 0.3 s the decay is halfway from 1 to 0.5, giving 0.75; at 0.9 s the release is halfway from
    // 0.5 to 0, giving 0.25.
    for (const EnvCase& c : env) EXPECT_NEAR(ClipSynthesizer::EnvelopeLevel(e, c.t, 1.0f), c.expected, 1e-5f) << c.t;
    // Phases longer than the note shrink in proportion instead of overrunning it.
    EXPECT_NEAR(ClipSynthesizer::EnvelopeLevel(e, 0.1f, 0.3f), 1.0f, 1e-5f);
    // The three phases add up to 0.6 s on a 0.3 s note, so each is halved to 0.1 s. The attack
    // ends at 0.1 s, and at 0.2 s the decay has just reached the sustain level.
    EXPECT_NEAR(ClipSynthesizer::EnvelopeLevel(e, 0.2f, 0.3f), 0.5f, 1e-5f);
}

TEST(SoundDefinition, SweepsNotesRepeatsAndNoise) {
    auto sweep = Make(R"({"sampleRate": 8000, "parts": [{"type": "tone", "frequency": 1000, "frequencyEnd": 100,
        "duration": 1.0, "envelope": {"attack": 0, "release": 0}}]})");
    // Compares the first and last tenth of a second. A steady 1000 Hz would cross about 200 times
    // and 100 Hz about 20; the factor of 3 leaves room for the pitch moving within each window.
    EXPECT_GT(Crossings(sweep->samples(), 0, 800), 3 * Crossings(sweep->samples(), 7200, 8000));

    auto melody = Make(R"({"sampleRate": 8000, "parts": [{"type": "tone", "notes": [440, 0, 440], "duration": 0.25,
        "repeat": 2, "interval": 1.0}]})");
    const auto& m = melody->samples();
    // The interval runs from start to start, not from the end of one repeat to the next: 8000
    // samples, then 3 * 2000 for the notes.
    ASSERT_EQ(m.size(), 14000u); // second repeat at 1.0 s, three notes of 0.25 s
    EXPECT_GT(Peak(m, 0, 2000), 0.9f);
    EXPECT_EQ(Peak(m, 2000, 4000), 0.0f); // the rest
    EXPECT_GT(Peak(m, 4000, 6000), 0.9f);
    EXPECT_GT(Peak(m, 8000, 10000), 0.9f);

    const char* noise = R"({"parts": [{"type": "noise", "duration": 0.2, "lowpass": 1500, "seed": 3},
                                      {"type": "noise", "duration": 0.2, "volume": 3}]})";
    auto a = Make(noise), b = Make(noise);
    // The second part gives no seed, so this also holds unseeded noise to a fixed result.
    EXPECT_EQ(a->samples(), b->samples()); // the same every load
    EXPECT_LE(Peak(a->samples(), 0, a->frameCount()), 1.0f); // layered parts clamp
}

} // namespace

namespace {

// Every shipped definition loads, is audible and stays inside the sample range, and the looping
// music track is long enough to loop without drawing attention to itself.
TEST(SoundDefinition, ShippedSoundsLoadAndAreAudible) {
    testing_support::HeadlessWorld world;
    const auto dir = std::filesystem::path(BREACHLINE_SOURCE_DIR) / "content" / "sounds";
    size_t files = 0;
    // Adds 1 for each .json file directly in the folder. Comparing this with the number loaded
    // makes one rejected definition fail the test, even if its name is not in the list below.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) files += entry.path().extension() == ".json";
    AudioClipLibrary library;
    EXPECT_EQ(library.LoadDirectory(dir.string()), static_cast<int>(files));
    for (const char* name : {"player_shot", "enemy_shot", "impact_wall", "impact_flesh", "door_open", "door_close",
                             "player_hurt", "player_death", "enemy_death", "pickup_xp", "pickup_health",
                             "menu_forward", "menu_back", "menu_error", "music_menu"}) {
        const auto clip = library.Find(name);
        // Stops the test at the first missing name, which also keeps the music_menu lookup after
        // the loop from dereferencing null.
        ASSERT_TRUE(clip) << name;
        const float peak = Peak(clip->samples(), 0, clip->samples().size());
        EXPECT_GT(peak, 0.05f) << name;
        EXPECT_LE(peak, 1.0f) << name;
    }
    EXPECT_GE(library.Find("music_menu")->length(), 8.0f);
}

} // namespace
