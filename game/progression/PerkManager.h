#pragma once
// The run's experience counter and its perks: thresholds per level, the table of offerable perks,
// the weighted draw of up to three perks per level-up and the count of how often each was taken.
//
// The room transition calls DoPerkSelect; while it returns true the transition holds until the
// player's pick (ChoosePerk) calls SinglePlayerLevelManager::ContinueRoomTransition.
#include <array>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "content/TypeBuilder.h"
#include "math/Curve.h"
#include "progression/E_PERK.h"
#include "services/Singleton.h"

class PerkManager : public Singleton<PerkManager> {
public:
    // One offerable perk of the table (a plain record from the content).
    struct PerkDefinition {
        E_PERK perk = E_PERK::COUNT;
        float weight = 1.0f; // base weight in the draw, >= 0
        bool isStackable = false; // may be taken up to kMaxStack times
        std::vector<E_PERK> prerequisites; // each must have been taken at least once

        bool PrerequisitesAreMet(const std::map<E_PERK, int32_t>& selectedPerks) const;
        static void Describe(engine::TypeBuilder<PerkDefinition>& t);
    };

    static void Describe(engine::TypeBuilder<PerkManager>& t);
    std::string_view TypeName() const override { return "PerkManager"; }

    // Never offered, whatever the table says.
    static constexpr std::array<E_PERK, 5> NOT_IMPLEMENTED = {E_PERK::WEAPON_BURN, E_PERK::WEAPON_FREEZE,
                                                             E_PERK::WEAPON_ELECTRIC, E_PERK::WEAPON_POISON,
                                                             E_PERK::WEAPON_ENERGY};
    static constexpr int32_t kMaxStack = 4;

    // ---- Tunables.
    // Points needed per level (tunable); running totals after creation. Missing or empty: {10, 20}.
    std::vector<int32_t> levelUpIncrements;
    // Weight factor of a stackable perk already taken, read at times-taken / 4 (0.25, 0.5, 0.75),
    // clamped to [0, 1].
    engine::Curve perkStackProbabilityCurve = engine::Curve::Constant(1.0f);
    // The perk table; its order is the order candidates are considered in.
    std::vector<PerkDefinition> perkDefinitions;

    // ---- Run state.
    int32_t perkXP = 0;       // points collected this run
    int32_t curLevelIdx = -1; // -1 before the first level-up
    std::map<E_PERK, int32_t> selectedPerks; // times taken; no entry when never taken
    std::vector<E_PERK> perkChoices;         // the current draw's candidates
    std::vector<float> perkWeights;          // index for index with perkChoices
    std::vector<E_PERK> chosenInOrder;       // every pick of the run, for the report

    // ---- Experience (thresholds are running totals of points).
    // Credits one point (the argument is ignored; every orb is one point) and refreshes the bar.
    void AddPerkXP(int32_t xp);
    int32_t CurLevelXP() const { return LevelXP(curLevelIdx); }
    int32_t NextLevelXP() const { return LevelXP(curLevelIdx + 1); }
    // Threshold of a level beyond the table: the last step repeats.
    int32_t UndefinedLevelXP(int32_t idx) const;
    // Threshold of level index idx: 0 below 0, the table inside it, extrapolated beyond.
    int32_t LevelXP(int32_t idx) const;

    // ---- Perks.
    // False (doing nothing) while perkXP < NextLevelXP; else raises the level, presents an offer and
    // returns true.
    bool DoPerkSelect();
    // The player's pick: applies it, then offers again or ends the selection and resumes the room
    // transition.
    void ChoosePerk(E_PERK perk);
    // The tier shown: 1 for DUAL_WIELD always, else the times taken.
    int32_t NextPerkLevel(E_PERK perk) const;
    // Start of a run: no perks, no points, level -1.
    void Reset();

    // Times `perk` was taken this run (0 if never): what the player and the weapon read.
    int32_t PerkCount(E_PERK perk) const;
    bool HasPerk(E_PERK perk) const { return PerkCount(perk) > 0; }
    // Whether the definition may be offered now.
    bool IsEligible(const PerkDefinition& def) const;
    // Its weight in the draw (eligible definitions only).
    float CandidateWeight(const PerkDefinition& def) const;
    // The three slots of the last offer (COUNT where empty).
    const std::array<E_PERK, 3>& LastOffer() const { return lastOffer_; }
    // True from an offer until the pick that ends the selection.
    bool IsSelecting() const { return selecting_; }

    // Static forms for callers that may run without a manager (tests, menus): 0 / false without one.
    static int32_t Count(E_PERK perk);

    // Puts the run's perks into the run report.
    void WriteReport() const;

protected:
    void OnSingletonCreate() override;
    void OnDestroy() override;

private:
    std::array<E_PERK, 3> lastOffer_{E_PERK::COUNT, E_PERK::COUNT, E_PERK::COUNT};
    bool selecting_ = false;
    bool composing_ = false; // added the report composer (the live instance)
};
