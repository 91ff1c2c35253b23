/*
 * Plays sounds through the current AudioSystem's mixer; without one nothing starts. Each source
 * holds one nonzero tag that all its voices share, while main_ names just the voice started by
 * Play. Stop and the per-frame update therefore leave one-shots alone, and OnDisable ends
 * everything by tag. OnLateFrame compares volume and loop with the values last applied and calls
 * the mixer when one has changed.
 */
#include "audio/AudioSource.h"

#include "audio/AudioSystem.h"
#include "core/GameObject.h"
#include "core/Log.h"

namespace engine {

namespace {
uint32_t g_nextTag = 1;
}

AudioSource::AudioSource() : tag_(g_nextTag++) {
    if (g_nextTag == 0) g_nextTag = 1; // 0 is the untagged group
}

void AudioSource::Play() {
    AudioSystem* audio = AudioSystem::Current();
    if (!audio || !isActiveAndEnabled()) return;
    // Stopping first makes a second Play a restart; otherwise the old voice would run on with
    // main_ no longer naming it.
    audio->mixer().Stop(main_);
    main_ = audio->mixer().Play(clip, volume, loop, tag_, group);
    appliedVolume_ = volume;
    appliedLoop_ = loop;
}

void AudioSource::Stop() {
    if (AudioSystem* audio = AudioSystem::Current()) audio->mixer().Stop(main_);
    main_ = {};
}

bool AudioSource::isPlaying() const {
    AudioSystem* audio = AudioSystem::Current();
    return audio && main_ && audio->mixer().IsPlaying(main_);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
    AudioSystem* audio = AudioSystem::Current();
    // The negated test also refuses a NaN scale.
    if (!audio || !isActiveAndEnabled() || !(volumeScale > 0)) return;
    audio->mixer().Play(std::move(oneShot), volume * volumeScale, false, tag_, group);
}

void AudioSource::OnEnable() {
    if (!clip && !clipName.empty()) {
        if (AudioSystem* audio = AudioSystem::Current()) {
            clip = audio->clips().Find(clipName);
            if (!clip)
                Log::ErrorF("AudioSource on '{}': no sound clip named '{}' (content/sounds/{}.json)",
                            gameObject().name(), clipName, clipName);
        }
    }
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    if (AudioSystem* audio = AudioSystem::Current()) audio->mixer().StopTag(tag_);
    main_ = {};
}

void AudioSource::OnLateFrame() {
    if (!main_ || (volume == appliedVolume_ && loop == appliedLoop_)) return;
    if (AudioSystem* audio = AudioSystem::Current()) {
        audio->mixer().SetVolume(main_, volume);
        audio->mixer().SetLoop(main_, loop);
    }
    appliedVolume_ = volume;
    appliedLoop_ = loop;
}

} // namespace engine
