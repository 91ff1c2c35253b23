/*
 * Forwards each call to the mixer, clip library or listener position of AudioSystem::Current(),
 * looked up anew each time. With no current system, setters and plays do nothing, clip lookups
 * give null and volumes read as 1.
 */
#include "audio/Audio.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "audio/AudioSystem.h"

namespace engine {

std::shared_ptr<const AudioClip> Audio::FindClip(std::string_view name) {
    AudioSystem* audio = AudioSystem::Current();
    return audio ? audio->clips().Find(name) : nullptr;
}

void Audio::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volume, AudioGroup group) {
    AudioSystem* audio = AudioSystem::Current();
    if (audio && volume > 0) audio->mixer().Play(std::move(clip), volume, false, 0, group);
}

void Audio::PlayClipAtPoint(std::shared_ptr<const AudioClip> clip, Vec3 position, float volume) {
    AudioSystem* audio = AudioSystem::Current();
    if (!audio) return;
    float d = glm::distance(position, audio->listenerPosition);
    // The gain falls linearly from 1 at pointMinDistance to 0 at pointMaxDistance: with 2 and 10,
    // a distance of 4 gives 1 - 2/8 = 0.75. The floor on span avoids dividing by zero when both
    // are equal.
    float span = std::max(audio->pointMaxDistance - audio->pointMinDistance, 1e-3f);
    float gain = 1.0f - std::clamp((d - audio->pointMinDistance) / span, 0.0f, 1.0f);
    // A gain of 0 starts no voice, so sounds out of range take no slot.
    PlayOneShot(std::move(clip), volume * gain);
}

void Audio::SetListenerPosition(Vec3 position) {
    if (AudioSystem* audio = AudioSystem::Current()) audio->listenerPosition = position;
}

void Audio::SetMasterVolume(float volume) {
    if (AudioSystem* audio = AudioSystem::Current()) audio->mixer().SetMasterVolume(volume);
}

float Audio::masterVolume() {
    AudioSystem* audio = AudioSystem::Current();
    return audio ? audio->mixer().masterVolume() : 1.0f;
}

void Audio::SetGroupVolume(AudioGroup group, float volume) {
    if (AudioSystem* audio = AudioSystem::Current()) audio->mixer().SetGroupVolume(group, volume);
}

float Audio::groupVolume(AudioGroup group) {
    AudioSystem* audio = AudioSystem::Current();
    return audio ? audio->mixer().groupVolume(group) : 1.0f;
}

void Audio::SetGroupPaused(AudioGroup group, bool paused) {
    if (AudioSystem* audio = AudioSystem::Current()) audio->mixer().SetGroupPaused(group, paused);
}

} // namespace engine
