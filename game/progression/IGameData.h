#pragma once
// What the world map, the menus and the level end read and change of saved progress: the levels
// passed, the best progress per level with the one improvement waiting to be shown, the sound
// flag and the volumes, and the currency counts on display. SavedGameData serves it from the
// preference store once the content has placed GameData; without one a process-only book
// (MemoryGameData) stands in, so the map works in tests and in content without a store.
#include <string_view>

class IGameData {
public:
    virtual ~IGameData() = default;

    // The installed implementation, or the process-only stand-in.
    static IGameData& Current();
    // Installs `data` (not owned); nullptr goes back to the stand-in.
    static void Install(IGameData* data);

    virtual int GetHighestLevel() = 0; // levels passed = index of the highest playable node
    virtual void PassedLevel() = 0;
    virtual float GetNodeProgress(int nodeId) = 0; // [0, 1]
    // Stores progress when it beats the stored best, remembering the old best as the prior
    // progress; true when it did.
    virtual bool SubmitNodeProgress(int nodeId, float progress) = 0;
    virtual float GetPriorProgress() = 0; // -1: none pending
    virtual void ClearPriorProgress() = 0;
    bool ValidPriorProgress() { return GetPriorProgress() >= 0; }
    // The easing of the map's progress bars, t in [0, 1].
    virtual float EvaluateProgressCurve(float t) = 0;

    // Whether sound is on (true on a fresh store).
    virtual bool GetSoundStatus() = 0;
    // Stores the flag and sets the master volume to match (1 on, 0 off).
    virtual void SetSoundOn(bool on) = 0;
    // Music and effects volumes, [0, 1], stored beside the sound flag.
    virtual float GetMusicVolume() = 0;
    virtual float GetEffectsVolume() = 0;
    virtual void SetMusicVolume(float volume) = 0;
    virtual void SetEffectsVolume(float volume) = 0;

    virtual int NumCoins() = 0;
    virtual int NumPremium() = 0;
    virtual int NumEnergy() = 0;
    virtual int MaxEnergy() = 0;

    // Writes what changed to disk (the world map does this before quitting).
    virtual void Save() = 0;

    // Puts the stored sound flag and volumes into the mixer (at start-up).
    void ApplyAudioSettings();
};
