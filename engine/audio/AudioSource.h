#pragma once
// A sound player on a scene object. Play plays `clip` (looping when `loop` is set) as the source's
// main sound, restarting it if it already plays; PlayOneShot adds overlapping sounds that run to
// their end. Everything the source plays stops when it is disabled or destroyed.
#include <cstdint>
#include <memory>
#include <string>

#include "audio/AudioClip.h"
#include "audio/AudioMixer.h"
#include "core/Component.h"

namespace engine {

class AudioSource : public Component {
public:
    AudioSource();

    std::shared_ptr<const AudioClip> clip; // the main sound
    // The main sound by clip name, as content gives it: looked up when the source is enabled and
    // `clip` is empty (an unknown name logs one error naming the object).
    std::string clipName;
    float volume = 1.0f;                   // [0, 1]; follows into the playing main sound each frame
    bool loop = false;                     // the main sound starts over at its end
    bool playOnAwake = false;              // Play when enabled
    AudioGroup group = AudioGroup::Effects; // the mixing group of everything it plays

    void Play();
    void Stop();
    bool isPlaying() const;
    // At volume x volumeScale, flat, overlapping anything already playing.
    void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.0f);

    std::string_view TypeName() const override { return "AudioSource"; }
    bool RunsWhilePaused() const override { return true; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override;

private:
    uint32_t tag_;
    VoiceId main_;
    float appliedVolume_ = -1.0f;
    bool appliedLoop_ = false;
};

} // namespace engine
