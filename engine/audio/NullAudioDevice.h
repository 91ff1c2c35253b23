#pragma once
// The headless output: mixes as a sound card would, one frame's worth each game frame, into a
// buffer that tests read. The buffer keeps the most recent `keepSeconds` of output.
#include <cstdint>
#include <span>
#include <memory>
#include <vector>

#include "audio/AudioDevice.h"

namespace engine {

class NullAudioDevice : public AudioDevice {
public:
    explicit NullAudioDevice(int sampleRate = 48000, int channels = 2, double keepSeconds = 10.0);
    // A device that keeps no samples: the voices play on and end in time, but nothing is mixed
    // (headless runs, where no one listens).
    static std::unique_ptr<NullAudioDevice> Silent(int sampleRate = 48000, int channels = 2);

    bool Open(AudioMixer& mixer) override;
    void Close() override { mixer_ = nullptr; }
    int sampleRate() const override { return rate_; }
    int channels() const override { return channels_; }
    void Advance(double seconds) override;

    // Mixes `frames` more frames into the buffer.
    void Render(size_t frames);
    // Interleaved samples rendered since the last Clear (at most the kept seconds).
    std::span<const float> samples() const { return buffer_; }
    void Clear() { buffer_.clear(); }
    uint64_t framesRendered() const { return framesRendered_; }

private:
    AudioMixer* mixer_ = nullptr;
    int rate_;
    int channels_;
    size_t keepFrames_;
    bool silent_ = false;
    double pendingFrames_ = 0; // fractions of a frame carried between game frames
    uint64_t framesRendered_ = 0;
    std::vector<float> buffer_;
};

} // namespace engine
