#pragma once
// Mixes playing voices into the output: every voice is flat (no position), one-shots overlap freely,
// looping voices (the music) wrap until stopped. Output = sum of voice samples x voice volume x
// master volume, clamped to [-1, 1]. The device calls Mix from its own thread; every other call
// comes from the main thread; a lock keeps them apart. Playing allocates nothing.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "audio/AudioClip.h"

namespace engine {

// Mixing groups: each has its own volume and can be paused (its voices hold their place and
// resume where they were). World and gameplay sounds are effects; menu clicks are interface
// sounds, which keep playing while the game is paused; music is music.
enum class AudioGroup : uint8_t { Effects, Interface, Music, Count };

// A playing voice; stale once it ends (its slot is reused with a new generation). Zero is empty.
struct VoiceId {
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const VoiceId&) const = default;
};

class AudioMixer {
public:
    static constexpr int kMaxVoices = 48;

    explicit AudioMixer(int outputRate = 48000) : outputRate_(outputRate) {}

    // Starts a clip at `volume` ([0, 1]); `tag` groups voices of one source for StopTag. When every
    // voice is busy the one-shot that has played longest is cut; if all are looping, nothing plays
    // and the id is empty.
    VoiceId Play(std::shared_ptr<const AudioClip> clip, float volume, bool loop, uint32_t tag = 0,
                 AudioGroup group = AudioGroup::Effects);
    void Stop(VoiceId voice);
    void StopTag(uint32_t tag);
    void StopAll();
    void SetVolume(VoiceId voice, float volume);
    void SetLoop(VoiceId voice, bool loop);
    bool IsPlaying(VoiceId voice) const;
    int activeVoiceCount() const;

    void SetMasterVolume(float volume); // [0, 1]
    float masterVolume() const;
    void SetGroupVolume(AudioGroup group, float volume); // [0, 1], multiplies the master volume
    float groupVolume(AudioGroup group) const;
    void SetGroupPaused(AudioGroup group, bool paused);
    bool groupPaused(AudioGroup group) const;

    // The device's rate; clips at other rates are resampled.
    void SetOutputRate(int rate);
    int outputRate() const;

    // Fills interleaved frames (every channel gets the same flat mix).
    void Mix(std::span<float> interleaved, int channels);
    // Plays `frames` frames without producing them: every voice moves on and ends exactly as Mix
    // would move and end it (for an output no one listens to).
    void Skip(size_t frames);

private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        double position = 0; // clip frames
        double step = 1;     // clip frames per output frame
        float volume = 1;
        bool loop = false;
        uint32_t tag = 0;
        AudioGroup group = AudioGroup::Effects;
        uint32_t generation = 1;
        uint64_t startedAt = 0; // play order, for choosing a voice to cut
    };
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    static bool SkipWhole(Voice& v, size_t frames, double length);
    static VoiceId MakeId(size_t slot, uint32_t generation) {
        return VoiceId{(generation << 8) | static_cast<uint32_t>(slot + 1)};
    }
    void Free(Voice& v) {
        v.clip.reset();
        ++v.generation;
    }

    mutable std::mutex mutex_;
    std::array<Voice, kMaxVoices> voices_{};
    float master_ = 1.0f;
    std::array<float, static_cast<size_t>(AudioGroup::Count)> groupVolume_{1.0f, 1.0f, 1.0f};
    std::array<bool, static_cast<size_t>(AudioGroup::Count)> groupPaused_{};
    int outputRate_;
    uint64_t plays_ = 0;
};

} // namespace engine
