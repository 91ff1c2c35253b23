#pragma once
// Saved progress that lasts only as long as the process: the defaults of a fresh store, changed by
// the same rules as the saved kind. Tests use it directly; the game falls back to it when no
// saved-progress facade is installed.
#include <map>

#include "progression/IGameData.h"

class MemoryGameData : public IGameData {
public:
    int levelReached = 0;
    std::map<int, float> nodeProgress;
    float priorProgress = -1;
    bool soundOn = true;
    float musicVolume = 1, effectsVolume = 1;
    int coins = 90, premium = 5, energy = 5, maxEnergy = 5;
    int saves = 0; // Save calls, for tests

    int GetHighestLevel() override { return levelReached; }
    void PassedLevel() override;
    float GetNodeProgress(int nodeId) override;
    bool SubmitNodeProgress(int nodeId, float progress) override;
    float GetPriorProgress() override { return priorProgress; }
    void ClearPriorProgress() override { priorProgress = -1; }
    float EvaluateProgressCurve(float t) override;
    bool GetSoundStatus() override { return soundOn; }
    void SetSoundOn(bool on) override;
    float GetMusicVolume() override { return musicVolume; }
    float GetEffectsVolume() override { return effectsVolume; }
    void SetMusicVolume(float volume) override;
    void SetEffectsVolume(float volume) override;
    int NumCoins() override { return coins; }
    int NumPremium() override { return premium; }
    int NumEnergy() override { return energy; }
    int MaxEnergy() override { return maxEnergy; }
    void Save() override { ++saves; }
};
