/*
 * Checks sound from the static Audio calls and the source component down to the samples that come
 * out. Both routes start voices in a mixer, and a null device pulls frames from it and keeps them,
 * so volumes can be read from the output. Clips of one constant level make each sample equal to
 * the product of the gains. Some tests drive the fixture's audio system by hand, others hang it
 * into a headless world and must take it out again before that world goes. Two tests use mixers of
 * their own to compare skipping with mixing.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "audio/Audio.h"
#include "audio/AudioMixer.h"
#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "audio/NullAudioDevice.h"
#include "support/HeadlessWorld.h"

using namespace engine;

namespace {

// A clip of `frames` samples all at `level`, so mixed output reads the gain directly.
std::shared_ptr<const AudioClip> Flat(float level, size_t frames, int rate = 48000) {
    return std::make_shared<AudioClip>("flat", rate, std::vector<float>(frames, level));
}

// The largest size regardless of sign, and 0 for an empty span, so silence and no output look the
// same here.
float PeakOf(std::span<const float> s) {
    float p = 0;
    for (float x : s) p = std::max(p, std::abs(x));
    return p;
}

class MixerTest : public ::testing::Test {
protected:
    MixerTest() : audio(std::make_unique<NullAudioDevice>(48000, 2)) {
        // The system owns the device; this pointer only borrows it. The cast holds because the
        // constructor above passes in exactly this type.
        device = static_cast<NullAudioDevice*>(&audio.device());
    }
    AudioSystem audio;
    NullAudioDevice* device;
};

TEST_F(MixerTest, OneShotIsMixedAtItsVolumeTimesMasterOnEveryChannel) {
    Audio::PlayOneShot(Flat(0.8f, 100), 0.5f);
    // Samples are interleaved for two channels, so 50 frames make 100 samples, each 0.8 x 0.5 =
    // 0.4.
    device->Render(50);
    auto s = device->samples();
    ASSERT_EQ(s.size(), 100u);
    for (float x : s) EXPECT_FLOAT_EQ(x, 0.4f);

    device->Clear();
    // The master volume also reaches a voice that is already playing: 0.4 becomes 0.2 in the
    // second half of the clip.
    Audio::SetMasterVolume(0.5f);
    device->Render(60); // 50 frames left of the clip, then silence
    // Fetched anew, as the earlier span belongs to the output from before Clear.
    s = device->samples();
    EXPECT_FLOAT_EQ(s[0], 0.2f);
    EXPECT_FLOAT_EQ(s[99], 0.2f);
    EXPECT_FLOAT_EQ(s[100], 0.0f);
    EXPECT_EQ(audio.mixer().activeVoiceCount(), 0);
}

TEST_F(MixerTest, OneShotsOverlapAndTheSumIsClamped) {
    Audio::PlayOneShot(Flat(0.3f, 10), 1.0f);
    Audio::PlayOneShot(Flat(0.3f, 10), 1.0f);
    device->Render(1);
    EXPECT_FLOAT_EQ(device->samples()[0], 0.6f);
    Audio::PlayOneShot(Flat(0.9f, 10), 1.0f);
    device->Render(1);
    // Nothing was cleared, so the second frame starts at index 2. The three voices add up to 1.5,
    // which is cut to 1.
    EXPECT_FLOAT_EQ(device->samples()[2], 1.0f);
    Audio::PlayOneShot(Flat(0.9f, 10), 0.0f); // a volume of 0 plays nothing
    EXPECT_EQ(audio.mixer().activeVoiceCount(), 3);
}

// The loop is started first and is thus the oldest voice of all. Being passed over in favour of
// the oldest one-shot shows that age alone does not decide. The counter starts at 2 for the two
// voices already playing, so the mixer is exactly full before the extra one.
TEST_F(MixerTest, FullMixerCutsTheOldestOneShotButKeepsLoops) {
    VoiceId music = audio.mixer().Play(Flat(0.1f, 10), 1.0f, true);
    VoiceId first = audio.mixer().Play(Flat(0.1f, 10), 1.0f, false);
    for (int i = 2; i < AudioMixer::kMaxVoices; ++i) audio.mixer().Play(Flat(0.1f, 10), 1.0f, false);
    VoiceId extra = audio.mixer().Play(Flat(0.1f, 10), 1.0f, false);
    EXPECT_TRUE(extra);
    EXPECT_FALSE(audio.mixer().IsPlaying(first));
    EXPECT_TRUE(audio.mixer().IsPlaying(music));
}

TEST_F(MixerTest, ClipsAtAnotherRateKeepTheirLength) {
    audio.mixer().Play(Flat(0.5f, 24000, 24000), 1.0f, false); // one second
    // One second is 48000 output frames whatever the clip's own rate. The voice must live at 47990
    // and be gone at 48010, which leaves ten frames either way for rounding.
    device->Render(47990);
    EXPECT_EQ(audio.mixer().activeVoiceCount(), 1);
    device->Render(20);
    EXPECT_EQ(audio.mixer().activeVoiceCount(), 0);
}

// Headless runs skip the mixing: the voices must still end on the same frame as when mixed.
TEST(SilentDevice, VoicesEndWhereMixedOnesWould) {
    AudioMixer mixed, skipped;
    mixed.SetOutputRate(48000);
    skipped.SetOutputRate(48000);
    auto silent = NullAudioDevice::Silent();
    NullAudioDevice mixing;
    mixing.Open(mixed);
    silent->Open(skipped);
    // Rates that do not divide evenly put the ends between output frames: 7 samples at 11025 last
    // about 30.5 frames at 48000. Rounding differently in the two ways of advancing would show
    // here.
    const std::shared_ptr<const AudioClip> clips[] = {Flat(0.5f, 24000, 22050), Flat(0.5f, 1001, 44100),
                                                      Flat(0.5f, 480), Flat(0.5f, 7, 11025)};
    // Each mixer gives out its own ids, so voices are paired by their index in these lists.
    std::vector<VoiceId> a, b;
    for (const auto& clip : clips) {
        a.push_back(mixed.Play(clip, 1.0f, false));
        b.push_back(skipped.Play(clip, 1.0f, false));
    }
    a.push_back(mixed.Play(clips[1], 1.0f, true));
    b.push_back(skipped.Play(clips[1], 1.0f, true));
    // 200 steps are about 3.3 s, and the longest clip lasts about 1.1 s, so each one-shot ends
    // within the loop.
    for (int frame = 0; frame < 200; ++frame) {
        mixing.Advance(1.0 / 60.0);
        silent->Advance(1.0 / 60.0);
        for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(mixed.IsPlaying(a[i]), skipped.IsPlaying(b[i])) << frame << " " << i;
    }
    EXPECT_EQ(silent->samples().size(), 0u);
    EXPECT_EQ(silent->framesRendered(), mixing.framesRendered());
    EXPECT_EQ(skipped.activeVoiceCount(), 1) << "the loop plays on";
}

// A skipped voice resumes exactly where a mixed one would: what is mixed next agrees sample for
// sample, after clip ends, loops wrapping (and resting on the last frame) and clips at other rates.
TEST(SilentDevice, SkippedVoicesResumeWhereMixedOnesWould) {
    // Each sample differs from the others, so being off by a single frame shows. Dividing by 128
    // is exact in a float and keeps the values below 1, clear of the clamp.
    std::vector<float> ramp(101);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 128.0f;
    const std::shared_ptr<const AudioClip> clips[] = {std::make_shared<AudioClip>("ramp", 48000, ramp),
                                                      std::make_shared<AudioClip>("ramp22", 22050, ramp),
                                                      Flat(0.25f, 1)};
    // The skips sit around the ends of the 101-sample ramp: just before, on and after the first
    // end, then one past the second at 203. The one-sample clip tests a loop that wraps on each
    // frame.
    for (const auto& clip : clips)
        for (bool loop : {false, true})
            for (size_t skip : {size_t{1}, size_t{2}, size_t{100}, size_t{101}, size_t{102}, size_t{203}, size_t{1000}}) {
                AudioMixer mixed, skipped;
                mixed.SetOutputRate(48000);
                skipped.SetOutputRate(48000);
                mixed.Play(clip, 1.0f, loop);
                skipped.Play(clip, 1.0f, loop);
                std::vector<float> before(skip);
                mixed.Mix(before, 1);
                // Split in two to show that the position carries over between calls. A skip of 1
                // becomes 0 and then 1, so skipping nothing is covered too.
                skipped.Skip(skip / 2);
                skipped.Skip(skip - skip / 2);
                std::vector<float> a(300), b(300);
                mixed.Mix(a, 1);
                skipped.Mix(b, 1);
                // Exact equality is intended: a position off by a fraction would give slightly
                // different interpolated samples.
                EXPECT_EQ(a, b) << clip->name() << " loop " << loop << " skip " << skip;
                EXPECT_EQ(mixed.activeVoiceCount(), skipped.activeVoiceCount());
            }
}

TEST_F(MixerTest, SourceLoopsMusicFollowsVolumeAndStopsWhenDisabled) {
    testing_support::HeadlessWorld world(0.02f);
    world.runtime().AddSystem(&audio);
    GameObject* obj = world.Create("Music");
    auto* music = obj->AddComponent<AudioSource>();
    music->clip = Flat(0.5f, 480); // 10 ms, loops
    music->loop = true;
    music->volume = 0.3f;
    music->Play();
    world.Step();
    // The null device rendered one frame's worth (0.02 s) of the loop, wrapping.
    EXPECT_NEAR(static_cast<double>(device->framesRendered()), 960.0, 1.0);
    // 0.5 x 0.3. The last sample is checked as well, since the 480-frame clip has to play twice to
    // fill 960 frames.
    EXPECT_NEAR(PeakOf(device->samples()), 0.15f, 1e-6f);
    EXPECT_FLOAT_EQ(device->samples().back(), 0.15f);

    // Changed on the source alone, without a new Play: the next step has to carry it to the
    // running voice, giving 0.5 x 0.1.
    music->volume = 0.1f;
    world.Step();
    EXPECT_NEAR(device->samples().back(), 0.05f, 1e-6f);
    EXPECT_TRUE(music->isPlaying());

    // Lasts a full second, so it would still be heard after the next step unless disabling the
    // source stops its one-shots along with the loop.
    music->PlayOneShot(Flat(0.5f, 48000), 2.0f); // at the source's volume x 2
    obj->SetActive(false);
    EXPECT_FALSE(music->isPlaying());
    // Drops the frames from before, which would otherwise set the peak.
    device->Clear();
    world.Step();
    EXPECT_EQ(PeakOf(device->samples()), 0.0f);
    world.runtime().RemoveSystem(&audio);
}

TEST_F(MixerTest, PointSoundsFadeWithDistanceFromTheListener) {
    audio.pointMinDistance = 2.0f;
    audio.pointMaxDistance = 12.0f;
    Audio::SetListenerPosition({0, 0, 0});
    // The fade is linear between the two distances: (12 - 7) / (12 - 2) = 0.5.
    Audio::PlayClipAtPoint(Flat(1.0f, 10), {0, 0, 7}, 1.0f); // halfway: half
    device->Render(1);
    EXPECT_FLOAT_EQ(device->samples()[0], 0.5f);
    // Ends the first sound, so the count below is about the second one only.
    audio.mixer().StopAll();
    Audio::PlayClipAtPoint(Flat(1.0f, 10), {20, 0, 0}, 1.0f); // beyond the end: nothing plays
    EXPECT_EQ(audio.mixer().activeVoiceCount(), 0);
}

} // namespace

namespace {

// Content names a source's clip; it is found when the source is enabled, and a name with no clip
// says so once and plays nothing.
TEST_F(MixerTest, SourceFindsItsClipByNameWhenEnabled) {
    testing_support::HeadlessWorld world(0.02f);
    world.runtime().AddSystem(&audio);
    audio.clips().Add(std::make_shared<AudioClip>("hum", 48000, std::vector<float>(48000, 0.5f)));
    const auto source = [&](const char* name, const char* clip) {
        GameObject* obj = world.Create(name);
        // The object stays inactive while the source is set up. The clip is looked up on enabling,
        // so a source added to an active object would be enabled before it had its name.
        obj->SetActive(false);
        auto* s = obj->AddComponent<AudioSource>();
        s->clipName = clip;
        s->playOnAwake = true;
        obj->SetActive(true);
        return s;
    };
    AudioSource* hum = source("Hum", "hum");
    EXPECT_EQ(hum->clip, audio.clips().Find("hum"));
    EXPECT_TRUE(hum->isPlaying());
    world.ExpectError("AudioSource on 'Typo': no sound clip named 'hmm'");
    AudioSource* typo = source("Typo", "hmm");
    EXPECT_FALSE(typo->clip);
    EXPECT_FALSE(typo->isPlaying());
    world.Step();
    // Only the hum is heard, at its own level; the source without a clip adds nothing.
    EXPECT_NEAR(PeakOf(device->samples()), 0.5f, 1e-6f);
    world.runtime().RemoveSystem(&audio);
}

TEST_F(MixerTest, GroupsHaveTheirOwnVolumeAndPauseHoldsTheirPlace) {
    Audio::SetGroupVolume(AudioGroup::Music, 0.5f);
    audio.mixer().Play(Flat(0.4f, 4), 1.0f, false, 0, AudioGroup::Music);
    audio.mixer().Play(Flat(0.2f, 4), 1.0f, false, 0, AudioGroup::Effects);
    // Mixed to one channel, so each call takes two frames and a four-frame clip lasts two calls.
    std::vector<float> out(2);
    audio.mixer().Mix(out, 1);
    EXPECT_NEAR(out[0], 0.4f * 0.5f + 0.2f, 1e-6f);

    // A paused group is silent and does not advance: its voice still has its last two frames.
    Audio::SetGroupPaused(AudioGroup::Effects, true);
    audio.mixer().Mix(out, 1);
    EXPECT_NEAR(out[0], 0.2f, 1e-6f);
    // The music has played all four frames and ended, so the one voice left is the paused effect.
    EXPECT_EQ(audio.mixer().activeVoiceCount(), 1);
    Audio::SetGroupPaused(AudioGroup::Effects, false);
    audio.mixer().Mix(out, 1);
    EXPECT_NEAR(out[0], 0.2f, 1e-6f);
    EXPECT_EQ(audio.mixer().activeVoiceCount(), 0);
}

} // namespace

