#pragma once
// The sound card through SDL audio: a callback on SDL's audio thread pulls the mix, stereo floats.
#include <cstdint>

#include "audio/AudioDevice.h"

namespace engine {

class SdlAudioDevice : public AudioDevice {
public:
    explicit SdlAudioDevice(int wantedRate = 48000, int bufferFrames = 512);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    bool Open(AudioMixer& mixer) override;
    void Close() override;
    int sampleRate() const override { return rate_; }
    int channels() const override { return channels_; }

private:
    static void Callback(void* user, uint8_t* stream, int length);

    AudioMixer* mixer_ = nullptr;
    uint32_t device_ = 0;
    int rate_;
    int bufferFrames_;
    int channels_ = 2;
    bool subsystemUp_ = false;
};

} // namespace engine
