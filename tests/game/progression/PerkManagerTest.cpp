/*
 * Checks the path from collected points to chosen perks. Points add up until they reach a level
 * threshold, DoPerkSelect then opens an offer of three slots, and ChoosePerk records the pick and
 * either ends the selection or opens the next offer if the points already reach another level.
 * Each level-up credits one point itself, so totals run ahead of what a test handed out. Tests
 * that depend on which perks can appear pass their own definitions as JSON fields, and those that
 * depend on the draw seed the shared random generator.
 */
#include <algorithm>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "ProgressionWorld.h"
#include "progression/PerkDebug.h"
#include "progression/PerkSelectionUI.h"
#include "progression/XpBar.h"
#include "ui/Text.h"

namespace progression_test {
namespace {

// COUNT is no perk; in an offer it marks a slot that no eligible perk could fill.
constexpr E_PERK kNoPerk = E_PERK::COUNT;

// Credits points until perkXP reaches `xp`.
void GiveXp(PerkManager& pm, int32_t xp) {
    while (pm.perkXP < xp) pm.AddPerkXP(1);
}

bool Offered(const PerkManager& pm, E_PERK perk) {
    const auto& offer = pm.LastOffer();
    return std::ranges::find(offer, perk) != offer.end();
}

// Each threshold is the sum of the increments so far: 5, 10, 20 give 5, 15, 35, and then the last
// step repeats for 55 and 75. A missing list and an empty one both fall back to steps of 10, 20,
// 20.
TEST(PerkThresholds, RunningTotalsAndTheLastStepRepeatedBeyondTheTable) {
    struct Case {
        const char* fields;
        std::vector<int32_t> thresholds; // levels -1, 0, 1, ...
    } cases[] = {
        {"", {0, 10, 30, 50, 70, 90}},
        {R"("levelUpIncrements": [])", {0, 10, 30, 50, 70, 90}},
        {R"("levelUpIncrements": [5, 10, 20])", {0, 5, 15, 35, 55, 75}},
        {R"("levelUpIncrements": [4, 4])", {0, 4, 8, 12, 16, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        ProgressionWorld w;
        PerkManager* pm = w.Perks(c.fields);
        ASSERT_NE(pm, nullptr);
        for (size_t i = 0; i < c.thresholds.size(); ++i)
            EXPECT_EQ(pm->LevelXP(static_cast<int32_t>(i) - 1), c.thresholds[i]) << "level " << i - 1;
        // Entry i of the list belongs to level i - 1, so level 3 is entry 4 and the level after it
        // is entry 5.
        pm->curLevelIdx = 3;
        EXPECT_EQ(pm->CurLevelXP(), c.thresholds[4]);
        EXPECT_EQ(pm->NextLevelXP(), c.thresholds[5]);
    }
}

TEST(PerkThresholds, TenOrbsReachTheFirstLevelAndNineteenMoreEachFurtherOne) {
    ProgressionWorld w;
    PerkManager* pm = w.Perks();
    GiveXp(*pm, 9);
    EXPECT_FALSE(pm->DoPerkSelect()) << "one point below the threshold";
    EXPECT_EQ(pm->curLevelIdx, -1);
    pm->AddPerkXP(1);
    EXPECT_TRUE(pm->DoPerkSelect()) << "exactly at the threshold";
    EXPECT_EQ(pm->curLevelIdx, 0);
    EXPECT_EQ(pm->perkXP, 11) << "the level-up credits a point of its own";
    // 11 + 18 = 29, one short of the second threshold of 30.
    for (int i = 0; i < 18; ++i) pm->AddPerkXP(1);
    pm->ChoosePerk(pm->LastOffer()[0]);
    EXPECT_FALSE(pm->IsSelecting()) << "29 points: the second level is one point away";
    pm->AddPerkXP(1);
    EXPECT_TRUE(pm->DoPerkSelect());
    EXPECT_EQ(pm->curLevelIdx, 1);
}

TEST(XpBarLevel, ReadsZeroAtTheStartAndTheNextLevelAsSoonAsTheBarIsFull) {
    ProgressionWorld w;
    PerkManager* pm = w.Perks();
    engine::GameObject* barObj = w.library.Instantiate("Prefabs/SinglePlayer/UI/XpBar");
    ASSERT_NE(barObj, nullptr);
    XpBar* bar = barObj->GetComponent<XpBar>();
    engine::Text* level = bar->level.Get();
    ASSERT_NE(level, nullptr);
    w.world.Step();
    EXPECT_EQ(level->text, "0");

    GiveXp(*pm, 5);
    // The target is read before any frame runs, so crediting points must update it directly; the
    // level text is given a step first.
    EXPECT_FLOAT_EQ(bar->targetFill, 0.5f);
    w.world.Step();
    EXPECT_EQ(level->text, "0");
    GiveXp(*pm, 10);
    w.world.Step();
    EXPECT_FLOAT_EQ(bar->targetFill, 1.0f);
    // The text already counts the reached level although curLevelIdx stays at -1 until
    // DoPerkSelect runs.
    EXPECT_EQ(level->text, "1") << "full bar, perk not yet chosen";

    ASSERT_TRUE(pm->DoPerkSelect());
    w.world.Step();
    EXPECT_FLOAT_EQ(bar->targetFill, 1.0f / 20.0f) << "11 points between 10 and 30";
    EXPECT_EQ(level->text, "1");
    w.world.Step(120);
    EXPECT_NEAR(bar->smoothFill, bar->targetFill, 1e-4f) << "the displayed fill drops at once and then eases up";
}

// A small table with each rule in it.
constexpr const char* kTable = R"("perkDefinitions": [
    {"perk": "DAMAGE", "weight": 1, "isStackable": true},
    {"perk": "DUAL_WIELD", "weight": 1, "isStackable": false},
    {"perk": "ENEMY_CHAINING", "weight": 1, "isStackable": true, "prerequisites": ["DAMAGE"]},
    {"perk": "WEAPON_BURN", "weight": 100, "isStackable": true},
    {"perk": "WEAPON_FREEZE", "weight": 100},
    {"perk": "WEAPON_ELECTRIC", "weight": 100},
    {"perk": "WEAPON_POISON", "weight": 100},
    {"perk": "WEAPON_ENERGY", "weight": 100}])";

TEST(PerkEligibility, StackingPrerequisitesAndUnimplementedPerks) {
    ProgressionWorld w;
    PerkManager* pm = w.Perks(kTable);
    // Definitions keep the order of the JSON table, so the indexes below refer to its rows.
    const auto& defs = pm->perkDefinitions;
    auto eligible = [&](size_t i) { return pm->IsEligible(defs[i]); };

    EXPECT_TRUE(eligible(0));
    EXPECT_TRUE(eligible(1));
    EXPECT_FALSE(eligible(2)) << "DAMAGE not yet taken";
    // These rows weigh 100 each against 1 for the others, so they would dominate the draws if the
    // eligibility check let them through.
    for (size_t i = 3; i < defs.size(); ++i) EXPECT_FALSE(eligible(i)) << PerkName(defs[i].perk);

    pm->selectedPerks[E_PERK::DUAL_WIELD] = 1;
    EXPECT_FALSE(eligible(1)) << "not stackable, taken once";
    // Stackable does not mean unlimited: the fourth pick is the last, so a perk taken four times
    // drops out.
    for (int taken = 1; taken <= 4; ++taken) {
        pm->selectedPerks[E_PERK::DAMAGE] = taken;
        EXPECT_EQ(eligible(0), taken < 4) << "taken " << taken;
        EXPECT_TRUE(eligible(2)) << "prerequisite met";
    }
}

// The curve falls in a straight line from 1 to 0 and is read at picks / 4, the share of the four
// allowed picks already used. For weight 8 and one pick that is 8 x (1 - 0.25) = 6.
TEST(PerkEligibility, StackedWeightsFollowTheCurveAtQuarterSteps) {
    ProgressionWorld w;
    PerkManager* pm = w.Perks(R"("perkStackProbabilityCurve": [[0, 1, -1, -1], [1, 0, -1, -1]],
        "perkDefinitions": [{"perk": "FIRE_RATE", "weight": 8, "isStackable": true}])");
    const auto& def = pm->perkDefinitions[0];
    struct Case {
        int taken;
        float weight;
    } cases[] = {{0, 8}, {1, 6}, {2, 4}, {3, 2}};
    for (const Case& c : cases) {
        // An untaken perk gets no map entry, so the first case also covers a lookup that finds
        // nothing.
        if (c.taken) pm->selectedPerks[E_PERK::FIRE_RATE] = c.taken;
        EXPECT_NEAR(pm->CandidateWeight(def), c.weight, 1e-4f) << "taken " << c.taken;
    }
}

TEST(PerkOffer, NeverRepeatsAPerkAndFillsMissingSlotsWithCount) {
    struct Case {
        const char* table;
        int filled; // slots holding a perk
    } cases[] = {
        {R"("perkDefinitions": [{"perk": "DAMAGE"}, {"perk": "FIRE_RATE"}, {"perk": "RELOAD_SPEED"},
                                 {"perk": "WEAPON_RANGE"}, {"perk": "MOVEMENT_SPEED"}])", 3},
        {R"("perkDefinitions": [{"perk": "DAMAGE"}, {"perk": "FIRE_RATE"}])", 2},
        {R"("perkDefinitions": [{"perk": "DAMAGE", "weight": 0}, {"perk": "FIRE_RATE", "weight": 0}])", 0},
        {R"("perkDefinitions": [])", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // One draw could avoid a repeat by luck, so twenty fixed seeds are tried, each in a new
        // world.
        for (int seed = 0; seed < 20; ++seed) {
            ProgressionWorld w;
            engine::Random::Shared().InitState(seed);
            PerkManager* pm = w.Perks(c.table);
            GiveXp(*pm, 10);
            // The selection opens even when the table is empty or all weights are zero; the offer
            // then holds three empty slots.
            ASSERT_TRUE(pm->DoPerkSelect());
            const auto& offer = pm->LastOffer();
            std::set<E_PERK> perks;
            int filled = 0;
            for (E_PERK p : offer)
                if (p != kNoPerk) ++filled, perks.insert(p);
            EXPECT_EQ(filled, c.filled);
            EXPECT_EQ(static_cast<int>(perks.size()), filled) << "a perk repeated";
        }
    }
}

TEST(PerkOffer, TheSameSeedGivesTheSameOffers) {
    auto run = [](int seed) {
        ProgressionWorld w;
        PerkManager* pm = w.Perks(R"("perkDefinitions": [{"perk": "DAMAGE", "weight": 3, "isStackable": true},
            {"perk": "FIRE_RATE", "weight": 2, "isStackable": true}, {"perk": "RELOAD_SPEED"},
            {"perk": "WEAPON_RANGE", "weight": 0.5}, {"perk": "MOVEMENT_SPEED", "weight": 4}])");
        // Seeding comes after the manager is made, so random numbers used during set-up cannot
        // shift the offers.
        engine::Random::Shared().InitState(seed);
        std::vector<E_PERK> seen;
        for (int level = 0; level < 4; ++level) {
            GiveXp(*pm, pm->NextLevelXP());
            EXPECT_TRUE(pm->DoPerkSelect());
            seen.insert(seen.end(), pm->LastOffer().begin(), pm->LastOffer().end());
            // Picking from the offer changes which perks are eligible and their weights, so one
            // different draw can carry on into later levels.
            pm->ChoosePerk(pm->LastOffer()[0]);
        }
        return seen;
    };
    EXPECT_EQ(run(42), run(42));
    // Both seeds are fixed, so this inequality gives the same result on each run and does not hang
    // on chance.
    EXPECT_NE(run(42), run(43));
}

TEST(PerkOffer, TwoLevelsGiveTwoOffersBeforeTheSelectionEnds) {
    ProgressionWorld w;
    PerkManager* pm = w.Perks(kTable);
    // 30 points pass the first threshold of 10 and, with the point from the level-up, reach the
    // second at 30 as well.
    GiveXp(*pm, 30);
    ASSERT_TRUE(pm->DoPerkSelect());
    EXPECT_TRUE(pm->IsSelecting());
    pm->ChoosePerk(E_PERK::DAMAGE);
    EXPECT_TRUE(pm->IsSelecting()) << "31 points reach the second level too";
    EXPECT_EQ(pm->curLevelIdx, 1);
    // DAMAGE, DUAL_WIELD and ENEMY_CHAINING are now the only eligible perks for three slots, so
    // this holds for any seed.
    EXPECT_TRUE(Offered(*pm, E_PERK::ENEMY_CHAINING)) << "its prerequisite was just taken";
    pm->ChoosePerk(E_PERK::ENEMY_CHAINING);
    EXPECT_FALSE(pm->IsSelecting());
    EXPECT_EQ(pm->PerkCount(E_PERK::DAMAGE), 1);
    EXPECT_EQ(pm->PerkCount(E_PERK::ENEMY_CHAINING), 1);

    pm->ChoosePerk(E_PERK::FIRE_RATE);
    EXPECT_EQ(pm->PerkCount(E_PERK::FIRE_RATE), 0) << "no offer open: a stray tap is not a pick";

    RunReport::Compose(); // what the report is written with
    const nlohmann::json& report = RunReport::Data();
    EXPECT_EQ(report["perks"], nlohmann::json::array({"DAMAGE", "ENEMY_CHAINING"}));
    EXPECT_EQ(report["level"], 2);
    // 30 points given plus one for each of the two level-ups; the reported level is curLevelIdx +
    // 1.
    EXPECT_EQ(report["xp"], 32);
}

TEST(PerkOffer, AnEmptySlotPickedCountsLikeAnyPerk) {
    ProgressionWorld w;
    PerkManager* pm = w.Perks(R"("perkDefinitions": [{"perk": "DAMAGE"}])");
    GiveXp(*pm, 10);
    ASSERT_TRUE(pm->DoPerkSelect());
    EXPECT_EQ(pm->LastOffer()[1], kNoPerk);
    pm->ChoosePerk(kNoPerk);
    // The pick is stored under COUNT itself, and the selection must close or a player with an
    // empty slot could not go on.
    EXPECT_EQ(pm->PerkCount(kNoPerk), 1);
    EXPECT_FALSE(pm->IsSelecting());
}

TEST(PerkOffer, ResetForgetsTheRun) {
    ProgressionWorld w;
    PerkManager* pm = w.Perks(kTable);
    GiveXp(*pm, 10);
    ASSERT_TRUE(pm->DoPerkSelect());
    pm->ChoosePerk(E_PERK::DAMAGE);
    pm->Reset();
    EXPECT_EQ(pm->perkXP, 0);
    EXPECT_EQ(pm->curLevelIdx, -1);
    EXPECT_TRUE(pm->selectedPerks.empty());
    // The report is read with no Compose call after Reset, so Reset itself has to clear the perk
    // list.
    EXPECT_EQ(RunReport::Data()["perks"], nlohmann::json::array());
}

TEST(PerkTier, DualWieldIsAlwaysTierOneOthersCountTheirPicks) {
    ProgressionWorld w;
    PerkManager* pm = w.Perks();
    EXPECT_EQ(pm->NextPerkLevel(E_PERK::DUAL_WIELD), 1);
    EXPECT_EQ(pm->NextPerkLevel(E_PERK::DAMAGE), 0);
    pm->selectedPerks[E_PERK::DUAL_WIELD] = 1;
    pm->selectedPerks[E_PERK::DAMAGE] = 3;
    // The stored pick leaves dual wield at 1, while damage reports its three picks.
    EXPECT_EQ(pm->NextPerkLevel(E_PERK::DUAL_WIELD), 1);
    EXPECT_EQ(pm->NextPerkLevel(E_PERK::DAMAGE), 3);
}

TEST(PerkDebugDisplay, ListsByMemberNameAndNeverStaysInPlay) {
    ProgressionWorld w;
    // A line break follows each name, the last one included, and COUNT prints as a name too.
    EXPECT_EQ(PerkDebug::Format({E_PERK::FIRE_RATE, E_PERK::COUNT}), "FIRE_RATE\nCOUNT\n");
    engine::GameObject* o = w.world.Create("Debug");
    PerkDebug* debug = o->AddComponent<PerkDebug>();
    // The handle turns false once the component is destroyed, whereas the raw pointer would dangle
    // and could not be tested.
    const engine::Handle<PerkDebug> handle(debug);
    w.world.Step();
    EXPECT_FALSE(handle) << "removed on its first activation";
    EXPECT_TRUE(o->IsAlive());
}

} // namespace
} // namespace progression_test
