#pragma once
// Saved progress as the game keeps it: the game data facade over the preference store, plus the
// music and effects volumes stored beside the sound flag ("musicVolume", "effectsVolume", floats,
// default 1).
#include "progression/IGameData.h"

class SavedGameData : public IGameData {
public:
    static constexpr const char* kMusicVolumeKey = "musicVolume";
    static constexpr const char* kEffectsVolumeKey = "effectsVolume";

    int GetHighestLevel() override;
    void PassedLevel() override;
    float GetNodeProgress(int nodeId) override;
    bool SubmitNodeProgress(int nodeId, float progress) override;
    float GetPriorProgress() override;
    void ClearPriorProgress() override;
    float EvaluateProgressCurve(float t) override;
    bool GetSoundStatus() override;
    void SetSoundOn(bool on) override;
    float GetMusicVolume() override;
    float GetEffectsVolume() override;
    void SetMusicVolume(float volume) override;
    void SetEffectsVolume(float volume) override;
    int NumCoins() override;
    int NumPremium() override;
    int NumEnergy() override;
    int MaxEnergy() override;
    void Save() override;
};
