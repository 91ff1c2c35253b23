/*
 * Connects a device to the mixer and publishes the system through Current. If the given device
 * fails, a NullAudioDevice replaces it, so the other methods use device_ unchecked. Each instance
 * remembers the previous current system and restores it on destruction, so nested systems work.
 */
#include "audio/AudioSystem.h"

#include "audio/NullAudioDevice.h"
#include "core/Log.h"
#include "core/Runtime.h"

namespace engine {

namespace {
AudioSystem* g_current = nullptr;
}

AudioSystem* AudioSystem::Current() { return g_current; }

AudioSystem::AudioSystem(std::unique_ptr<AudioDevice> device) : device_(std::move(device)) {
    if (device_ && !device_->Open(mixer_)) {
        Log::Warning("Audio: no sound output; playing silently");
        device_.reset();
    }
    if (!device_) {
        device_ = std::make_unique<NullAudioDevice>();
        device_->Open(mixer_);
    }
    previous_ = g_current;
    g_current = this;
}

AudioSystem::~AudioSystem() {
    // The device thread must stop pulling before the mixer goes.
    device_->Close();
    if (g_current == this) g_current = previous_;
}

void AudioSystem::OnFrameEnd(Runtime& runtime) { device_->Advance(runtime.time().deltaTime); }

} // namespace engine
