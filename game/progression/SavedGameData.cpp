/*
 * Answers the IGameData interface by passing calls on to two static classes. Progress, currency,
 * energy and the sound flag go to GameData; the volumes and saving go to TavPlayerPrefs. The
 * object holds no state of its own. The volume setters do more than forward: they limit the value,
 * store it and set the audio groups.
 */
#include "progression/SavedGameData.h"

#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "progression/GameData.h"
#include "progression/TavPlayerPrefs.h"

namespace {
// The finite test comes first because std::clamp would hand NaN straight back. So 1.7 gives 1,
// -0.2 gives 0, and NaN or infinity gives 1.
float Volume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }
} // namespace

int SavedGameData::GetHighestLevel() { return GameData::GetHighestLevel(); }
void SavedGameData::PassedLevel() { GameData::PassedLevel(); }
float SavedGameData::GetNodeProgress(int nodeId) { return GameData::GetNodeProgress(nodeId); }
bool SavedGameData::SubmitNodeProgress(int nodeId, float progress) { return GameData::SubmitNodeProgress(nodeId, progress); }
float SavedGameData::GetPriorProgress() { return GameData::GetPriorProgress(); }
void SavedGameData::ClearPriorProgress() { GameData::ClearPriorProgress(); }
float SavedGameData::EvaluateProgressCurve(float t) { return GameData::EvaluateProgressCurve(t); }
bool SavedGameData::GetSoundStatus() { return GameData::GetSoundStatus(); }
void SavedGameData::SetSoundOn(bool on) { GameData::ToggleSound(on); }
// A stored volume that is not a number in [0, 1] (a hand-edited file) reads as full.
float SavedGameData::GetMusicVolume() { return Volume(TavPlayerPrefs::GetFloat(kMusicVolumeKey, 1.0f)); }
float SavedGameData::GetEffectsVolume() { return Volume(TavPlayerPrefs::GetFloat(kEffectsVolumeKey, 1.0f)); }

void SavedGameData::SetMusicVolume(float volume) {
    TavPlayerPrefs::SetFloat(kMusicVolumeKey, Volume(volume));
    // Read back through the getter, so the group gets what the store now holds and not the raw
    // argument.
    engine::Audio::SetGroupVolume(engine::AudioGroup::Music, GetMusicVolume());
}

void SavedGameData::SetEffectsVolume(float volume) {
    TavPlayerPrefs::SetFloat(kEffectsVolumeKey, Volume(volume));
    engine::Audio::SetGroupVolume(engine::AudioGroup::Effects, GetEffectsVolume());
    // One stored volume drives two groups; interface sounds have no key of their own.
    engine::Audio::SetGroupVolume(engine::AudioGroup::Interface, GetEffectsVolume());
}

int SavedGameData::NumCoins() { return GameData::NumCoins(); }
int SavedGameData::NumPremium() { return GameData::NumPremium(); }
int SavedGameData::NumEnergy() { return GameData::NumEnergy(); }
int SavedGameData::MaxEnergy() { return GameData::MaxEnergy(); }
void SavedGameData::Save() { TavPlayerPrefs::Save(); }
