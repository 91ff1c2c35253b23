#pragma once
// The audio server: the mixer, the clip library and the output device, plugged into the frame loop.
// While it lives it is the one the Audio facade and audio sources play through.
#include <memory>

#include "audio/AudioClipLibrary.h"
#include "audio/AudioDevice.h"
#include "audio/AudioMixer.h"
#include "core/RuntimeSystem.h"
#include "math/Types.h"

namespace engine {

class AudioSystem : public RuntimeSystem {
public:
    // Opens `device`; when it is null or cannot be opened, a null device takes its place (the game
    // then runs silent, and says so once).
    explicit AudioSystem(std::unique_ptr<AudioDevice> device = nullptr);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    static AudioSystem* Current();

    void OnFrameEnd(Runtime& runtime) override;

    AudioMixer& mixer() { return mixer_; }
    AudioClipLibrary& clips() { return clips_; }
    const AudioClipLibrary& clips() const { return clips_; }
    AudioDevice& device() { return *device_; }

    // Positional one-shots are still flat; loudness falls linearly from full at `pointMinDistance`
    // to silent at `pointMaxDistance` from the listener.
    Vec3 listenerPosition{0.0f};
    float pointMinDistance = 1.0f;  // world units, >= 0
    float pointMaxDistance = 50.0f; // world units, > pointMinDistance

private:
    AudioMixer mixer_;
    AudioClipLibrary clips_;
    std::unique_ptr<AudioDevice> device_;
    AudioSystem* previous_ = nullptr;
};

} // namespace engine
