// What the report says about the hits before a death: the last 5 seconds of them, each split into
// what the shields took and what the health lost, and the kind that landed the killing blow.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/player/PlayerWorld.h"
#include "player/DamageLog.h"
#include "services/RunSummary.h"
#include "session/AttackerKinds.h"

using playertest::PlayerWorld;

namespace {

const engine::Vec3 kDir{0, 0, 1};

nlohmann::json ComposedReport() {
    RunReport::Compose();
    return RunReport::Data();
}

TEST(DeathRecap, KeepsTheLastFiveSecondsSplitBetweenShieldsAndHealth) {
    PlayerWorld w;
    AttackerKinds::Remember(41, E_ENEMY_TYPE::ROLLER);
    AttackerKinds::Remember(42, E_ENEMY_TYPE::GRUNT);
    SinglePlayerNetworkedPlayer* p = w.MakePlayer();
    p->shields = 20;
    p->maxShields = 60;
    p->HitCheck(30, {}, kDir, 42); // 5.5 s before the death: dropped
    w.world.Advance(1.0);
    p->MeleeHitCheck(10, {}, kDir, 41); // 4.5 s before
    w.world.Advance(4.0);
    p->HitCheck(0, {}, kDir, 42); // no damage: no entry
    w.world.Advance(0.5);
    p->shields = 15;
    p->HitCheck(500, {}, kDir, 42); // the killing blow
    ASSERT_TRUE(p->isDead);
    p->HitCheck(50, {}, kDir, 41); // after the death: ignored
    const nlohmann::json report = ComposedReport();
    const nlohmann::json& recap = report["recap"];
    ASSERT_EQ(recap.size(), 2u) << recap.dump();
    EXPECT_NEAR(recap[0]["secondsBeforeDeath"].get<double>(), 4.5, 0.02);
    EXPECT_EQ(recap[0]["source"], "ROLLER");
    EXPECT_EQ(recap[0]["attack"], "melee");
    EXPECT_EQ(recap[0]["amount"], 10);
    EXPECT_EQ(recap[0]["toShields"], 0); // the shields were gone after the first hit
    EXPECT_EQ(recap[0]["toHealth"], 10);
    EXPECT_EQ(recap[1]["secondsBeforeDeath"], 0.0);
    EXPECT_EQ(recap[1]["source"], "GRUNT");
    EXPECT_EQ(recap[1]["attack"], "shot");
    EXPECT_EQ(recap[1]["amount"], 500);
    EXPECT_EQ(recap[1]["toShields"], 15);
    EXPECT_EQ(recap[1]["toHealth"], 80); // what health was left, not the overkill
    EXPECT_EQ(report["player"]["killedBy"], "GRUNT");
}

TEST(DeathRecap, IsEmptyWithoutADeathOrWithNoHitInTheWindow) {
    {
        PlayerWorld w;
        SinglePlayerNetworkedPlayer* p = w.MakePlayer();
        p->HitCheck(30, {}, kDir, 0);
        const nlohmann::json report = ComposedReport();
        EXPECT_TRUE(report["recap"].is_array() && report["recap"].empty());
        EXPECT_TRUE(report["player"]["killedBy"].is_null());
    }
    // A death with nothing in the last 5 s (here, one that came by no hit at all).
    DamageLog log;
    log.Add({1.0f, E_ENEMY_TYPE::GRUNT, E_ATTACK::SHOT, 30, 0, 30});
    EXPECT_TRUE(log.Recap(6.5f).empty());
    EXPECT_EQ(log.Recap(5.5f).size(), 1u);
}

TEST(DeathRecap, AFullRingKeepsTheNewestHitsInOrder) {
    DamageLog log;
    const int total = static_cast<int>(DamageLog::kCapacity) + 10;
    for (int i = 0; i < total; ++i) log.Add({0.01f * static_cast<float>(i), E_ENEMY_TYPE::ROLLER, E_ATTACK::MELEE, i, 0, i});
    ASSERT_EQ(log.size(), DamageLog::kCapacity);
    EXPECT_EQ(log.at(0).amount, 10);
    EXPECT_EQ(log.at(DamageLog::kCapacity - 1).amount, total - 1);
    const nlohmann::json recap = log.Recap(0.01f * static_cast<float>(total - 1));
    ASSERT_EQ(recap.size(), DamageLog::kCapacity);
    EXPECT_EQ(recap.front()["amount"], 10);
    EXPECT_EQ(recap.back()["amount"], total - 1);
}

TEST(RunSummaryFigures, AreReadFromTheReport) {
    const nlohmann::json report = nlohmann::json::parse(R"({
        "roomsCleared": 3, "kills": {"GRUNT": 4, "ROLLER": 2}, "perks": ["DAMAGE_UP", "HEALTH_UP"],
        "player": {"shotsFired": 40, "hitsLanded": 30, "crits": 5, "damageTakenByKind": {"GRUNT": 45},
                   "killedBy": "GRUNT"}})");
    const nlohmann::json summary = RunSummary::FromReport(report, 83.456);
    EXPECT_EQ(summary, nlohmann::json::parse(R"({"seconds": 83.46, "roomsCleared": 3,
        "kills": {"GRUNT": 4, "ROLLER": 2}, "damageTakenByKind": {"GRUNT": 45}, "accuracy": 0.75, "crits": 5,
        "perks": ["DAMAGE_UP", "HEALTH_UP"], "killedBy": "GRUNT"})")) << summary.dump();
    EXPECT_TRUE(summary["roomsCleared"].is_number_integer());
    // A run that fired nothing, killed nothing and did not die; piercing shots hit more than once.
    const nlohmann::json bare = RunSummary::FromReport(nlohmann::json::object(), 0);
    EXPECT_EQ(bare, nlohmann::json::parse(R"({"seconds": 0.0, "roomsCleared": 0, "kills": {},
        "damageTakenByKind": {}, "accuracy": 0.0, "crits": 0, "perks": [], "killedBy": null})"));
    EXPECT_EQ(RunSummary::FromReport({{"player", {{"shotsFired", 2}, {"hitsLanded", 5}}}}, 1)["accuracy"], 1.0);
}

} // namespace

namespace {

// The report adds up over the process (levels played one after another from the map): the end of a
// level tells that level only, while what each level writes anew (the character's section, the
// perks) is taken as it stands.
TEST(RunSummaryFigures, ForALevelCountOnlyWhatCameAfterItsStart) {
    const nlohmann::json first = nlohmann::json::parse(R"({
        "roomsCleared": 3, "kills": {"GRUNT": 4, "ROLLER": 2},
        "player": {"shotsFired": 40, "hitsLanded": 30, "crits": 5}})");
    RunSummary::MarkLevelStart(first, 100.0);
    const nlohmann::json later = nlohmann::json::parse(R"({
        "roomsCleared": 5, "kills": {"GRUNT": 4, "ROLLER": 3, "TURRET": 1}, "perks": ["DAMAGE"],
        "player": {"shotsFired": 50, "hitsLanded": 35, "crits": 6, "damageTakenByKind": {"TURRET": 9},
                   "killedBy": "TURRET"}})");
    EXPECT_EQ(RunSummary::ForLevel(later, 130.5), nlohmann::json::parse(R"({"seconds": 30.5, "roomsCleared": 2,
        "kills": {"ROLLER": 1, "TURRET": 1}, "damageTakenByKind": {"TURRET": 9}, "accuracy": 0.5, "crits": 1,
        "perks": ["DAMAGE"], "killedBy": "TURRET"})"));
    // A first level from a fresh report is the report itself.
    RunSummary::MarkLevelStart(nlohmann::json::object(), 0.0);
    EXPECT_EQ(RunSummary::ForLevel(later, 2.0), RunSummary::FromReport(later, 2.0));
}

} // namespace
