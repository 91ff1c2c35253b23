#pragma once
// What persists between runs, read and written through the preference store: the currencies and
// energy, the account experience and its level table, the levels passed on the world map, the best
// progress of every level, and the sound flag. GameData holds no saved value itself: each operation
// reads, compares and writes its keys there and then.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "content/TypeBuilder.h"
#include "math/Curve.h"
#include "services/Singleton.h"

class GameData : public Singleton<GameData> {
public:
    static void Describe(engine::TypeBuilder<GameData>& t);
    std::string_view TypeName() const override { return "GameData"; }

    // ---- Tunables (level content).
    // Account experience to go from level k to k + 1, entry k; each > 0.
    std::vector<int32_t> levelUpValues;
    // Easing of the world map's progress bars: [0, 1] → [0, 1].
    engine::Curve progressCurve = engine::Curve::Linear(0, 0, 1, 1);

    // ---- Defaults of the saved keys.
    static constexpr int32_t kDefaultCoins = 90, kDefaultPremium = 5, kDefaultEnergy = 5, kDefaultMaxEnergy = 5;
    static constexpr float kNoPriorProgress = -1.0f;

    // ---- Currencies.
    static int32_t NumCoins();
    static int32_t NumPremium();
    static int32_t NumEnergy();
    static int32_t MaxEnergy();
    static void AddCoins(int32_t num);
    static void AddPremium(int32_t num);
    // False, and no change, when the balance is below `num`.
    static bool SpendCoins(int32_t num);
    static bool SpendPremium(int32_t num);
    static void AddEnergy(int32_t num); // capped at MaxEnergy()
    static bool SpendEnergy();          // one unit; false at 0 or less
    static void IncreaseMaxEnergy();

    // ---- Account experience (the level table of the live instance; none: an empty table).
    static int32_t GetCurrentTotalXP();
    static int32_t GetLevel(int32_t val);
    static int32_t GetCurrentLevel();
    static int32_t GetCurrentLevelXP();
    // 0 where the table has no entry (at and past its end, which callers do not ask for).
    static int32_t GetRequiredXP(int32_t level);
    static int32_t GetNextLevelRequiredXP();
    static float GetNormalizedCurLevelXP();
    // Adds the experience; true when it changed the account level.
    static bool GotXP(int32_t amount);

    // ---- World-map progress.
    static int32_t GetHighestLevel();
    static void PassedLevel();
    static float GetNodeProgress(int32_t lvlNum);
    // True (and "priorProgress" = the old best) when `progress` beats the stored best.
    static bool SubmitNodeProgress(int32_t lvlNum, float progress);
    static float GetPriorProgress();
    static void ClearPriorProgress();
    static bool ValidPriorProgress();
    static float EvaluateProgressCurve(float t);

    // ---- Sound. `on` means sound on: the master volume is 1 with it and 0 without.
    static bool GetSoundStatus();
    static void ToggleSound(bool on);

    static std::string NodeProgressKey(int32_t lvlNum);

protected:
    // Applies the stored sound flag to the master volume.
    void OnSingletonCreate() override;
};
