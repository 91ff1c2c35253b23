/*
 * Opens an SDL output device whose callback fills each requested block straight from the mixer.
 * Open starts the audio subsystem, opens the device, passes the obtained rate to the mixer and
 * only then lets playback run. Close undoes whatever part of that was done, so it serves failed
 * opens, reopening and destruction alike, and may be called repeatedly.
 */
#include "audio/SdlAudioDevice.h"

#include <span>

#include <SDL.h>

#include "audio/AudioMixer.h"
#include "core/Log.h"

namespace engine {

SdlAudioDevice::SdlAudioDevice(int wantedRate, int bufferFrames) : rate_(wantedRate), bufferFrames_(bufferFrames) {}

SdlAudioDevice::~SdlAudioDevice() { Close(); }

void SdlAudioDevice::Callback(void* user, uint8_t* stream, int length) {
    auto* self = static_cast<SdlAudioDevice*>(user);
    // SDL gives the length in bytes: 4096 bytes are 1024 floats, or 512 stereo frames.
    std::span<float> out(reinterpret_cast<float*>(stream), static_cast<size_t>(length) / sizeof(float));
    self->mixer_->Mix(out, self->channels_);
}

bool SdlAudioDevice::Open(AudioMixer& mixer) {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::WarningF("Audio: SDL audio could not start: {}", SDL_GetError());
        return false;
    }
    subsystemUp_ = true;
    mixer_ = &mixer;
    SDL_AudioSpec want{};
    want.freq = rate_;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(bufferFrames_);
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Only the rate may differ from the request; SDL converts the rest.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        Log::WarningF("Audio: no output device could be opened: {}", SDL_GetError());
        Close();
        return false;
    }
    rate_ = have.freq;
    channels_ = have.channels;
    mixer.SetOutputRate(rate_);
    // SDL opens devices paused, so no callback runs before the rate and channel count are set.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioDevice::Close() {
    if (device_ != 0) {
        // Must come before mixer_ is cleared, since the callback uses that pointer unchecked.
        SDL_CloseAudioDevice(device_); // waits for a running callback
        device_ = 0;
    }
    if (subsystemUp_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemUp_ = false;
    }
    mixer_ = nullptr;
}

} // namespace engine
