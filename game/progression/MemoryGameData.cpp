/*
 * Chooses which progress store the game uses and implements the one kept in memory. Callers go
 * through IGameData::Current, which prefers an installed object, then the saved store once
 * GameData exists, then the in-memory one. Volume setters pass values through Volume and update
 * the mixer at once, while ApplyAudioSettings pushes the current store's values in one go.
 */
#include "progression/MemoryGameData.h"

#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "progression/GameData.h"
#include "progression/SavedGameData.h"

namespace {
MemoryGameData g_fallback;
SavedGameData g_saved;
IGameData* g_current = nullptr;

// NaN would pass through clamp unchanged, so non-finite values become full volume; 1.7 becomes 1
// and -0.2 becomes 0.
float Volume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }
} // namespace

IGameData& IGameData::Current() {
    if (g_current) return *g_current;
    // The game's own: the facade over the preference store, once the content has placed it.
    if (GameData::Instance()) return g_saved;
    return g_fallback;
}

// The pointer is not owned, so install nullptr before destroying the object.
void IGameData::Install(IGameData* data) { g_current = data; }

void IGameData::ApplyAudioSettings() {
    engine::Audio::SetMasterVolume(GetSoundStatus() ? 1.0f : 0.0f);
    engine::Audio::SetGroupVolume(engine::AudioGroup::Music, GetMusicVolume());
    engine::Audio::SetGroupVolume(engine::AudioGroup::Effects, GetEffectsVolume());
    engine::Audio::SetGroupVolume(engine::AudioGroup::Interface, GetEffectsVolume());
}

void MemoryGameData::PassedLevel() {
    ++levelReached;
}

float MemoryGameData::GetNodeProgress(int nodeId) {
    const auto it = nodeProgress.find(nodeId);
    return it == nodeProgress.end() ? 0.0f : it->second;
}

bool MemoryGameData::SubmitNodeProgress(int nodeId, float progress) {
    const float best = GetNodeProgress(nodeId);
    // Written as a negation so that NaN is refused along with equal or lower values.
    if (!(progress > best)) return false;
    // A first result stores 0 here, which counts as pending because only negative values mean
    // none.
    priorProgress = best;
    nodeProgress[nodeId] = progress;
    return true;
}

float MemoryGameData::EvaluateProgressCurve(float t) { return std::clamp(t, 0.0f, 1.0f); }

void MemoryGameData::SetSoundOn(bool on) {
    soundOn = on;
    engine::Audio::SetMasterVolume(on ? 1.0f : 0.0f);
}

void MemoryGameData::SetMusicVolume(float volume) {
    musicVolume = Volume(volume);
    engine::Audio::SetGroupVolume(engine::AudioGroup::Music, musicVolume);
}

void MemoryGameData::SetEffectsVolume(float volume) {
    effectsVolume = Volume(volume);
    engine::Audio::SetGroupVolume(engine::AudioGroup::Effects, effectsVolume);
    engine::Audio::SetGroupVolume(engine::AudioGroup::Interface, effectsVolume);
}
