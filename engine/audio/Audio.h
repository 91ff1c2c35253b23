#pragma once
// Playing sounds without a source: flat one-shots, clips by name and the master volume, through
// the current audio system. Without one every call does nothing.
#include <memory>
#include <string_view>

#include "audio/AudioClip.h"
#include "audio/AudioMixer.h"
#include "math/Types.h"

namespace engine {

class Audio {
public:
    static std::shared_ptr<const AudioClip> FindClip(std::string_view name);
    // Flat one-shot at `volume` ([0, 1]); a volume of 0 or less plays nothing.
    static void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volume = 1.0f,
                            AudioGroup group = AudioGroup::Effects);
    // One-shot heard from the listener position: quieter with distance, still flat.
    static void PlayClipAtPoint(std::shared_ptr<const AudioClip> clip, Vec3 position, float volume = 1.0f);
    static void SetListenerPosition(Vec3 position);
    static void SetMasterVolume(float volume); // [0, 1]
    static float masterVolume();
    static void SetGroupVolume(AudioGroup group, float volume); // [0, 1]
    static float groupVolume(AudioGroup group);
    // A paused group's voices hold their place until it resumes.
    static void SetGroupPaused(AudioGroup group, bool paused);
};

} // namespace engine
