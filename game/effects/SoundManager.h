#pragma once
// Every game sound goes through here. World sounds are not positional: their loudness comes from the
// horizontal distance between the sound and the listener (the camera rig that follows the player),
// and they play on one flat channel. Interface sounds, the menu music with its fade-out and timed
// sequences of sounds complete the service.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "audio/AudioClip.h"
#include "content/ContentRefs.h"
#include "content/TypeBuilder.h"
#include "core/Handle.h"
#include "core/Sequence.h"
#include "math/Curve.h"
#include "math/Types.h"
#include "services/Singleton.h"

namespace engine {
class AudioSource;
class GameObject;
} // namespace engine

class SoundManager : public Singleton<SoundManager> {
public:
    engine::Handle<engine::AudioSource> audioSource2D; // the flat channel for one-shots
    engine::Handle<engine::AudioSource> menuMusic;     // the menu music player
    engine::SoundRef menuForward, menuBack, menuError;
    engine::SoundRef bossIntro; // the sting as the camera swings to a boss
    float attenuationFalloffStart = 5.0f; // units: full loudness up to here
    float attenuationFalloffEnd = 30.0f;  // units: silent beyond here
    // Loudness factor over [0, 1] of the way from start to end; straight from 1 to 0 by default.
    engine::Curve attenuationFalloffCurve = engine::Curve::Linear(0, 1, 1, 0);
    bool fading = false;                  // the menu music is fading out

    static void Describe(engine::TypeBuilder<SoundManager>& t);
    std::string_view TypeName() const override { return "SoundManager"; }

    // Where world sounds are heard from. The camera rig registers itself when it sets up;
    // without one, world sounds play as positional one-shots instead.
    static void SetListener(const engine::GameObject* rig);

    // A world sound at a 3D point; volume in [0, 1]. Non-positive volumes play nothing.
    static void PlaySoundAt(const engine::SoundRef& sound, engine::Vec3 pos, float vol);
    static void PlaySoundAt(std::string_view sound, engine::Vec3 pos, float vol);
    // Loudness factor in [0, 1] by distance on the ground plane (height is ignored).
    static float Attenuate(engine::Vec3 listenerPos, engine::Vec3 soundPos);
    // Attenuate from the listener to `soundPos`; 1 without a listener. For looping world sounds
    // that play on their own sources and follow the distance every frame.
    static float ListenerAttenuation(engine::Vec3 soundPos);
    // A flat one-shot on the 2D channel; non-positive volumes play nothing.
    static void PlaySound2D(const engine::SoundRef& sound, float vol);
    static void PlaySound2D(std::string_view sound, float vol);
    // Plays a clip drawn from soundChoices after each wait of relativeTimes (game seconds, each
    // counted from the previous sound), at pos with volume 1.
    static void PlaySoundSequence(std::span<const engine::SoundRef> soundChoices, engine::Vec3 pos,
                                  std::span<const float> relativeTimes);

    // The boss introduction's sting, flat at volume 1 (the room plays it as the camera swings).
    static void PlayBossIntro();

    void PlayMenuSound(bool forward);
    void PlayMenuError();
    static void PlayMenuMusic();
    static void StopMenuMusic();

    // What was asked to play, for tests: name and final volume of each flat and positional sound.
    struct Played {
        std::string name;
        float volume = 0;
        bool positional = false;
    };
    static void RecordPlays(std::vector<Played>* sink) { record_ = sink; }

protected:
    void OnSingletonCreate() override;
    void OnFrame() override;

private:
    static constexpr float kMusicFadeRate = 0.5f; // volume per game second
    static constexpr float kMusicVolume = 0.3f;

    std::shared_ptr<const engine::AudioClip> Clip(std::string_view name);
    // A sound sequence's clips and waits, kept for the next sequence once it is over so that one
    // started in a fight (a death's sounds) allocates nothing. Clip names point at clips_'s keys. A
    // slot is free when only the manager holds it.
    struct SequenceSlot {
        std::vector<std::string_view> choices;
        std::vector<float> times;
    };
    std::shared_ptr<SequenceSlot> FreeSequenceSlot();
    static engine::Sequence SoundSequence(std::shared_ptr<SequenceSlot> slot, engine::Vec3 pos);
    void Play2D(std::string_view sound, float vol);
    void PlayInterface(const engine::SoundRef& sound);
    void PlayAt(std::string_view sound, engine::Vec3 pos, float vol);

    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    // Clips by name, looked up once (a miss is remembered as null).
    std::unordered_map<std::string, std::shared_ptr<const engine::AudioClip>, NameHash, std::equal_to<>> clips_;
    std::vector<std::shared_ptr<SequenceSlot>> sequenceSlots_;
    static inline std::vector<Played>* record_ = nullptr;
    static inline engine::Handle<engine::GameObject> listener_;
};
