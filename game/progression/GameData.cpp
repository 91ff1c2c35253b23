/*
 * Keeps the player's lasting progress in the preference store: balances, experience, levels
 * passed, best progress per level and the sound flag. Operations read a key, work out the new
 * value and write it back at once, so a later read sees the change without any cached copy to
 * refresh. Account levels are not saved; they are derived from total experience and the level
 * table of the live instance.
 */
#include "progression/GameData.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "audio/Audio.h"
#include "progression/TavPlayerPrefs.h"
#include "services/AnalyticsManager.h"

namespace {
// Returns a reference, so the empty fallback is static to outlive the call. With no live instance
// every experience total therefore counts as level 0.
const std::vector<int32_t>& LevelTable() {
    static const std::vector<int32_t> none;
    const GameData* data = GameData::Instance();
    return data ? data->levelUpValues : none;
}

// Saved counts add up in 64 bits and stay within the int the store holds.
int32_t Clamped(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
} // namespace

void GameData::Describe(engine::TypeBuilder<GameData>& t) {
    DescribeSingleton(t);
    t.Field("levelUpValues", &GameData::levelUpValues);
    t.Field("progressCurve", &GameData::progressCurve);
}

// Sound defaults to on, so a first run with nothing saved starts at full volume.
void GameData::OnSingletonCreate() { engine::Audio::SetMasterVolume(GetSoundStatus() ? 1.0f : 0.0f); }

int32_t GameData::NumCoins() { return TavPlayerPrefs::GetInt("numCoins", kDefaultCoins); }
int32_t GameData::NumPremium() { return TavPlayerPrefs::GetInt("numPremium", kDefaultPremium); }
int32_t GameData::NumEnergy() { return TavPlayerPrefs::GetInt("numEnergy", kDefaultEnergy); }
int32_t GameData::MaxEnergy() { return TavPlayerPrefs::GetInt("maxEnergy", kDefaultMaxEnergy); }

void GameData::AddCoins(int32_t num) { TavPlayerPrefs::SetInt("numCoins", Clamped(int64_t{NumCoins()} + num)); }
void GameData::AddPremium(int32_t num) { TavPlayerPrefs::SetInt("numPremium", Clamped(int64_t{NumPremium()} + num)); }

// The balance is read once, and the same value serves both the check and the subtraction. A
// balance equal to the price is enough and leaves 0.
bool GameData::SpendCoins(int32_t num) {
    const int32_t balance = NumCoins();
    if (balance < num) return false;
    TavPlayerPrefs::SetInt("numCoins", Clamped(int64_t{balance} - num));
    return true;
}

bool GameData::SpendPremium(int32_t num) {
    const int32_t balance = NumPremium();
    if (balance < num) return false;
    TavPlayerPrefs::SetInt("numPremium", Clamped(int64_t{balance} - num));
    return true;
}

// The cap applies to the sum: with 4 energy and a maximum of 5, adding 3 stores 5. A balance
// already above the maximum is pulled down to it, even when adding 0.
void GameData::AddEnergy(int32_t num) {
    TavPlayerPrefs::SetInt("numEnergy", Clamped(std::min<int64_t>(int64_t{NumEnergy()} + num, MaxEnergy())));
}

bool GameData::SpendEnergy() {
    const int32_t energy = NumEnergy();
    if (energy <= 0) return false;
    TavPlayerPrefs::SetInt("numEnergy", energy - 1);
    return true;
}

// Raises only the cap; the current energy stays as it was.
void GameData::IncreaseMaxEnergy() { TavPlayerPrefs::SetInt("maxEnergy", Clamped(int64_t{MaxEnergy()} + 1)); }

int32_t GameData::GetCurrentTotalXP() { return TavPlayerPrefs::GetInt("playerXP", 0); }

// Entries are costs per level, so they are summed into running thresholds. With a table of 100 and
// 200, a total of 99 is level 0, 100 is level 1 and 300 is level 2. Past the last threshold the
// level stays at the table's size.
int32_t GameData::GetLevel(int32_t val) {
    const std::vector<int32_t>& table = LevelTable();
    int64_t sum = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        sum += table[i];
        if (val < sum) return static_cast<int32_t>(i);
    }
    return static_cast<int32_t>(table.size());
}

int32_t GameData::GetCurrentLevel() { return GetLevel(GetCurrentTotalXP()); }

int32_t GameData::GetCurrentLevelXP() {
    const std::vector<int32_t>& table = LevelTable();
    const int32_t level = GetCurrentLevel();
    int64_t below = 0;
    // Subtracts the cost of the levels already completed: with a table of 100 and 200, a total of
    // 150 is level 1 with 50 experience into it.
    for (int32_t i = 0; i < level && i < static_cast<int32_t>(table.size()); ++i) below += table[static_cast<size_t>(i)];
    return Clamped(int64_t{GetCurrentTotalXP()} - below);
}

int32_t GameData::GetRequiredXP(int32_t level) {
    const std::vector<int32_t>& table = LevelTable();
    return level >= 0 && level < static_cast<int32_t>(table.size()) ? table[static_cast<size_t>(level)] : 0;
}

int32_t GameData::GetNextLevelRequiredXP() { return GetRequiredXP(GetCurrentLevel()); }

float GameData::GetNormalizedCurLevelXP() {
    return static_cast<float>(GetCurrentLevelXP()) / static_cast<float>(GetRequiredXP(GetCurrentLevel()));
}

bool GameData::GotXP(int32_t amount) {
    const int32_t before = GetCurrentTotalXP();
    const int32_t after = Clamped(int64_t{before} + amount);
    // Compares levels on both totals, so one large award that crosses several levels still reports
    // a single true.
    const bool levelled = GetLevel(before) != GetLevel(after);
    TavPlayerPrefs::SetInt("playerXP", after);
    return levelled;
}

int32_t GameData::GetHighestLevel() { return TavPlayerPrefs::GetInt("levelReached", 0); }

void GameData::PassedLevel() {
    const int32_t reached = GetHighestLevel();
    // Reports the count from before the increment, so the first level passed is reported as 0.
    AnalyticsManager::AchievedLevel(reached);
    TavPlayerPrefs::SetInt("levelReached", Clamped(int64_t{reached} + 1));
}

std::string GameData::NodeProgressKey(int32_t lvlNum) { return fmt::format("node{}Progress", lvlNum); }

float GameData::GetNodeProgress(int32_t lvlNum) { return TavPlayerPrefs::GetFloat(NodeProgressKey(lvlNum), 0.0f); }

bool GameData::SubmitNodeProgress(int32_t lvlNum, float progress) {
    const std::string key = NodeProgressKey(lvlNum);
    const float best = TavPlayerPrefs::GetFloat(key, 0.0f);
    // Written as a negated comparison so that a NaN is rejected along with equal and lower values.
    if (!(progress > best)) return false;
    // The old best has to be saved apart before its key is overwritten. On a first attempt it is
    // 0, which ValidPriorProgress still accepts, since only negative values mean none.
    TavPlayerPrefs::SetFloat("priorProgress", best);
    TavPlayerPrefs::SetFloat(key, progress);
    return true;
}

float GameData::GetPriorProgress() { return TavPlayerPrefs::GetFloat("priorProgress", kNoPriorProgress); }
void GameData::ClearPriorProgress() { TavPlayerPrefs::SetFloat("priorProgress", kNoPriorProgress); }
bool GameData::ValidPriorProgress() { return GetPriorProgress() >= 0; }

float GameData::EvaluateProgressCurve(float t) {
    const GameData* data = Instance();
    // Without a live instance progress passes through unchanged, as if the easing were linear.
    return data ? data->progressCurve.Evaluate(t) : t;
}

bool GameData::GetSoundStatus() { return TavPlayerPrefs::GetBool("soundOn", true); }

void GameData::ToggleSound(bool on) {
    // Saves the flag as well as applying it, so that OnSingletonCreate restores the same volume on
    // the next run.
    TavPlayerPrefs::SetBool("soundOn", on);
    engine::Audio::SetMasterVolume(on ? 1.0f : 0.0f);
}
