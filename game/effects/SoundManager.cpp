/*
 * Plays the game's sounds by clip name. World sounds are scaled by their ground distance to the
 * listener and passed on to the flat 2D path; without a listener they play at their point in
 * space. Interface sounds go to their own audio group, and OnFrame carries out the menu music's
 * fade. Clips come from a name cache filled at creation, and a test sink can record what is
 * requested.
 */
#include "effects/SoundManager.h"

#include <cmath>

#include "audio/Audio.h"
#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "core/GameObject.h"
#include "core/Time.h"
#include "math/MathUtil.h"
#include "math/Random.h"

// The singleton base describes its own part first. The fade flag and the clip cache are run-time
// state and stay out.
void SoundManager::Describe(engine::TypeBuilder<SoundManager>& t) {
    DescribeSingleton(t);
    t.Field("audioSource2D", &SoundManager::audioSource2D);
    t.Field("menuMusic", &SoundManager::menuMusic);
    t.Field("menuForward", &SoundManager::menuForward);
    t.Field("menuBack", &SoundManager::menuBack);
    t.Field("menuError", &SoundManager::menuError);
    t.Field("bossIntro", &SoundManager::bossIntro);
    t.Field("attenuationFalloffStart", &SoundManager::attenuationFalloffStart);
    t.Field("attenuationFalloffEnd", &SoundManager::attenuationFalloffEnd);
    t.Field("attenuationFalloffCurve", &SoundManager::attenuationFalloffCurve);
}

void SoundManager::OnSingletonCreate() {
    // Every clip the game knows, looked up once here rather than at its first play in a fight.
    if (const engine::AudioSystem* audio = engine::AudioSystem::Current())
        audio->clips().ForEach([this](const std::string& name, const std::shared_ptr<const engine::AudioClip>& clip) {
            clips_.emplace(name, clip);
        });
}

void SoundManager::SetListener(const engine::GameObject* rig) { listener_ = engine::Handle<engine::GameObject>(rig); }

// A miss is stored as null as well, so an unknown name is searched for once and stays silent
// afterwards.
std::shared_ptr<const engine::AudioClip> SoundManager::Clip(std::string_view name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    auto clip = engine::Audio::FindClip(name);
    clips_.emplace(std::string(name), clip);
    return clip;
}

// With the default range and curve, a listener at (0, 0, 0) and a sound at (6, 10, 8) are 10
// apart, height ignored; f is (10 - 5) / 25 = 0.2 and the loudness 0.8. Without a manager the same
// defaults apply.
float SoundManager::Attenuate(engine::Vec3 listenerPos, engine::Vec3 soundPos) {
    const SoundManager* self = Instance();
    const float start = self ? self->attenuationFalloffStart : 5.0f;
    const float end = self ? self->attenuationFalloffEnd : 30.0f;
    const float dx = listenerPos.x - soundPos.x, dz = listenerPos.z - soundPos.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d < start) return 1.0f;
    if (d > end) return 0.0f;
    // Only distances from start to end get here, so the guard matters when both are equal: it
    // avoids dividing zero by zero.
    const float f = end > start ? (d - start) / (end - start) : 0.0f;
    const float v = self ? self->attenuationFalloffCurve.Evaluate(f) : 1.0f - f;
    // The curve can be edited and may leave [0, 1].
    return engine::MathUtil::Clamp01(v);
}

float SoundManager::ListenerAttenuation(engine::Vec3 soundPos) {
    const engine::GameObject* rig = listener_.Get();
    return rig ? Attenuate(rig->transform().position(), soundPos) : 1.0f;
}

void SoundManager::PlaySoundAt(const engine::SoundRef& sound, engine::Vec3 pos, float vol) { PlaySoundAt(sound.name, pos, vol); }

void SoundManager::PlaySoundAt(std::string_view sound, engine::Vec3 pos, float vol) {
    if (vol <= 0 || sound.empty()) return;
    if (const engine::GameObject* rig = listener_.Get()) {
        // A volume of 0.5 at loudness 0.8 plays at 0.4. Beyond the falloff end the product is 0
        // and PlaySound2D drops it. That call also does the recording, so it isn't done here,
        // where it would count twice.
        PlaySound2D(sound, Attenuate(rig->transform().position(), pos) * vol);
        return;
    }
    if (record_) record_->push_back({std::string(sound), vol, true});
    SoundManager* self = Instance();
    engine::Audio::PlayClipAtPoint(self ? self->Clip(sound) : engine::Audio::FindClip(sound), pos, vol);
}

void SoundManager::PlaySound2D(const engine::SoundRef& sound, float vol) { PlaySound2D(sound.name, vol); }

void SoundManager::PlaySound2D(std::string_view sound, float vol) {
    if (vol <= 0 || sound.empty()) return;
    // Recorded before the clip lookup, so a request for an unknown clip shows up as well.
    if (record_) record_->push_back({std::string(sound), vol, false});
    SoundManager* self = Instance();
    if (!self) {
        engine::Audio::PlayOneShot(engine::Audio::FindClip(sound), vol);
        return;
    }
    auto clip = self->Clip(sound);
    if (engine::AudioSource* channel = self->audioSource2D.Get()) {
        channel->loop = false;
        channel->PlayOneShot(std::move(clip), vol);
    } else {
        engine::Audio::PlayOneShot(std::move(clip), vol);
    }
}

void SoundManager::PlaySoundSequence(std::span<const engine::SoundRef> soundChoices, engine::Vec3 pos,
                                     std::span<const float> relativeTimes) {
    SoundManager* self = Instance();
    // The empty check also protects SoundSequence, which picks an index into the choices without
    // testing.
    if (!self || soundChoices.empty()) return;
    // The spans are copied because the sequence runs on after the caller's arrays may be gone.
    self->StartSequence(self->SoundSequence(std::vector<engine::SoundRef>(soundChoices.begin(), soundChoices.end()), pos,
                                            std::vector<float>(relativeTimes.begin(), relativeTimes.end())));
}

// Waits add up: times of 0.5 and 0.25 play at 0.5 and 0.75 seconds. Each draw is independent, so a
// clip can repeat, and loudness is worked out when the sound is due, from where the listener is
// then.
engine::Sequence SoundManager::SoundSequence(std::vector<engine::SoundRef> choices, engine::Vec3 pos,
                                             std::vector<float> times) {
    for (float t : times) {
        co_await engine::Wait::Seconds(t);
        const int i = engine::Random::Shared().Range(0, static_cast<int>(choices.size()));
        PlaySoundAt(choices[static_cast<size_t>(i)], pos, 1.0f);
    }
}

void SoundManager::PlayBossIntro() {
    if (const SoundManager* self = Instance()) PlaySound2D(self->bossIntro, 1.0f);
}

void SoundManager::PlayMenuSound(bool forward) { PlayInterface(forward ? menuForward : menuBack); }

void SoundManager::PlayMenuError() { PlayInterface(menuError); }

// Bypasses the flat channel and the distance falloff; volume is fixed at 1.
void SoundManager::PlayInterface(const engine::SoundRef& sound) {
    // Interface clicks play in their own group, which keeps playing on the pause menu.
    if (sound.empty()) return;
    if (record_) record_->push_back({sound.name, 1.0f, false});
    engine::Audio::PlayOneShot(Clip(sound.name), 1.0f, engine::AudioGroup::Interface);
}

void SoundManager::PlayMenuMusic() {
    SoundManager* self = Instance();
    if (!self) return;
    // Music that is already playing is left to run rather than restarted.
    if (engine::AudioSource* music = self->menuMusic.Get(); music && !music->isPlaying()) music->Play();
}

// Only raises the flag; OnFrame lowers the volume and stops the player.
void SoundManager::StopMenuMusic() {
    if (SoundManager* self = Instance()) self->fading = true;
}

// From a volume of 0.3 at 0.5 per second, the fade lasts 0.6 game seconds.
void SoundManager::OnFrame() {
    if (!fading) return;
    engine::AudioSource* music = menuMusic.Get();
    // The player can vanish during a fade; the flag is dropped so that the fade ends.
    if (!music) {
        fading = false;
        return;
    }
    music->volume -= kMusicFadeRate * engine::Time::deltaTime();
    if (music->volume <= 0) {
        music->Stop();
        // Restored once stopped, or the next PlayMenuMusic would start silent.
        music->volume = kMusicVolume;
        fading = false;
    }
}
