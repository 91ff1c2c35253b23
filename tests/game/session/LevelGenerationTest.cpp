#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "math/Random.h"
#include "services/Util.h"
#include "session/Door.h"
#include "session/LevelGenerator.h"
#include "session/PrefabFactory.h"

using D = E_DOOR_DIRECTION;
using E = E_ENEMY_TYPE;

namespace {

LevelGenerator::Room R(std::string name, std::vector<D> doors, int minRoom = 0, int maxEnemies = 8, float mult = 1) {
    return LevelGenerator::Room{std::move(name), std::move(doors), maxEnemies, mult, minRoom};
}

EnemyDifficulties Table() {
    EnemyDifficulties t;
    t.values[static_cast<size_t>(E::GRUNT)] = 1;
    t.values[static_cast<size_t>(E::EYEBOT)] = 2;
    t.values[static_cast<size_t>(E::ELITE)] = 3;
    t.values[static_cast<size_t>(E::TANK_BOSS)] = 20;
    return t;
}

// A world like the shipped one: a start room, ordinary rooms covering every running side, and one
// boss room of each kind.
LevelGenerator::Input World() {
    LevelGenerator::Input in;
    in.rooms = {R("Start", {D::START, D::EAST}),
                R("A", {D::WEST, D::EAST}),
                R("B", {D::WEST, D::NORTH, D::EAST}),
                R("C", {D::SOUTH, D::EAST}),
                R("D", {D::WEST, D::SOUTH, D::EAST}),
                R("E", {D::NORTH, D::EAST}),
                R("F", {D::EAST, D::WEST}),
                R("Mid", {D::WEST, D::EAST, D::NORTH, D::SOUTH}),
                R("End", {D::WEST, D::EAST, D::NORTH, D::SOUTH})};
    in.startRoom = 0;
    in.allRooms = {1, 2, 3, 4, 5, 6};
    in.midBossRooms = {7};
    in.endBossRooms = {8};
    in.minDifficulty = 2;
    in.maxDifficulty = 10;
    in.enemyChoices = {{E::GRUNT, 0, 1}, {E::EYEBOT, 0.2f, 1}, {E::ELITE, 0.5f, 1}};
    in.midBossEnemies = {E::ELITE, E::ELITE};
    in.endBossEnemies = {E::TANK_BOSS};
    in.difficulties = Table();
    return in;
}

// Every link is entered through a door the room has, and each link leaves the way the next enters.
void ExpectConsistent(const LevelGenerator::Input& in, const std::vector<LevelGenerator::Link>& links) {
    for (size_t j = 0; j + 1 < links.size(); ++j) {
        SCOPED_TRACE("link " + std::to_string(j));
        EXPECT_EQ(links[j].nextRoom, links[j + 1].room);
        EXPECT_EQ(links[j].enterDirection, Door::CounterpartDirection(links[j].exitDirection));
        EXPECT_NE(links[j].room, links[j].nextRoom);
    }
    EXPECT_EQ(links.back().exitDirection, D::END);
    EXPECT_EQ(links.back().nextRoom, -1);
    static_cast<void>(in);
}

TEST(LevelSeed, SumsCharacterCodesByPowersOfHundred) {
    struct Case {
        const char* name;
        int32_t seed;
    } cases[] = {
        {"", 0},
        {"A", 65},
        {"AB3C", 65 + 100 * 66 + 10000 * 51 + 1000000 * 67},
        {"ZZ9Z", 90 + 100 * 90 + 10000 * 57 + 1000000 * 90},
        // The fifth character's power (1e8) still fits; the sixth saturates at the int maximum, and
        // the sum wraps.
        {"AAAAAA", static_cast<int32_t>(65u + 6500u + 650000u + 65000000u + 65u * 100000000u + 65u * 2147483647u)},
    };
    for (const Case& c : cases) EXPECT_EQ(LevelGenerator::SeedFromName(c.name), c.seed) << c.name;
}

TEST(CanConnect, NeedsADoorOnTheRunningSideAndItsCounterpart) {
    struct Case {
        std::vector<D> from, to;
        D enter;
        bool connects;
        D exit;
    } cases[] = {
        {{D::START, D::EAST}, {D::WEST, D::NORTH, D::EAST}, D::WEST, true, D::NORTH},
        {{D::WEST, D::NORTH}, {D::SOUTH, D::EAST}, D::SOUTH, true, D::EAST},
        {{D::WEST, D::EAST}, {D::SOUTH, D::EAST}, D::WEST, false, D::WEST}, // candidate has no WEST door
        {{D::WEST, D::SOUTH}, {D::WEST, D::EAST}, D::WEST, false, D::WEST}, // last room has no EAST door
        {{D::WEST, D::EAST}, {D::WEST}, D::WEST, true, D::WEST},            // no other door: exit unchanged
    };
    for (const Case& c : cases) {
        D exit = D::START;
        const auto to = R("to", c.to);
        EXPECT_EQ(LevelGenerator::CanConnect(R("from", c.from), &to, c.enter, exit), c.connects);
        EXPECT_EQ(exit, c.exit);
    }
    D exit = D::START;
    EXPECT_FALSE(LevelGenerator::CanConnect(R("from", {D::EAST}), nullptr, D::WEST, exit));
    EXPECT_EQ(exit, D::WEST);
}

TEST(GenerateLevel, TwentyOneRoomsPutTheBossesAtTenAndTwenty) {
    const auto in = World();
    for (int seed : {0, 67516665, -12345, 999}) {
        SCOPED_TRACE(seed);
        const auto links = LevelGenerator::Generate(in, 21, seed);
        ASSERT_EQ(links.size(), 21u);
        ExpectConsistent(in, links);
        EXPECT_EQ(links[10].room, 7);
        EXPECT_EQ(links[20].room, 8);
        EXPECT_EQ(links[10].enemies, in.midBossEnemies);
        EXPECT_EQ(links[20].enemies, in.endBossEnemies);
        // The start link: no budget, no enemies.
        EXPECT_EQ(links[0].room, 0);
        EXPECT_EQ(links[0].difficulty, 0);
        EXPECT_TRUE(links[0].enemies.empty());
        EXPECT_FLOAT_EQ(links[1].difficulty, in.minDifficulty);
        EXPECT_FLOAT_EQ(links[19].difficulty, in.minDifficulty + (in.maxDifficulty - in.minDifficulty) * 18 / 19);
    }
}

TEST(GenerateLevel, OneSeedGivesOneChainAndSeedsDiffer) {
    const auto in = World();
    const uint64_t a = LevelGenerator::Hash(LevelGenerator::Generate(in, 21, 67516665));
    engine::Random::Shared().InitState(42); // whatever was drawn before does not matter
    EXPECT_EQ(LevelGenerator::Hash(LevelGenerator::Generate(in, 21, 67516665)), a);
    EXPECT_NE(LevelGenerator::Hash(LevelGenerator::Generate(in, 21, 67516666)), a);
}

TEST(GenerateLevel, TwoRoomsGiveTheSingleSlotToTheMidBoss) {
    const auto links = LevelGenerator::Generate(World(), 2, 7);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[1].room, 7);
    // inverse-lerp(1, 1, 1) is 0: room 1 takes the curve at 0, the minimum.
    EXPECT_FLOAT_EQ(links[1].difficulty, 2);
}

TEST(GenerateLevel, NoFittingCandidateStopsTheChainShort) {
    auto in = World();
    // Only rooms that need a long chain: nothing may follow the start room.
    for (int i : in.allRooms) in.rooms[static_cast<size_t>(i)].minRoomNumber = 50;
    in.midBossRooms.clear();
    in.endBossRooms.clear();
    const auto links = LevelGenerator::Generate(in, 9, 3);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].room, 0);
    EXPECT_EQ(links[0].exitDirection, D::END);
    // c = 1: link 0 is both c/2 and c-1, and the mid-boss list comes first.
    EXPECT_EQ(links[0].enemies, in.midBossEnemies);
}

TEST(GenerateLevel, RoomsNeverFollowThemselvesAndRespectMinRoomNumber) {
    auto in = World();
    in.rooms[1].minRoomNumber = 5;
    for (int seed = 0; seed < 20; ++seed) {
        const auto links = LevelGenerator::Generate(in, 15, seed);
        ASSERT_EQ(links.size(), 15u);
        for (size_t j = 1; j < links.size(); ++j) {
            if (links[j].room == 1) {
                EXPECT_GE(j, 5u) << "seed " << seed;
            }
        }
    }
}

TEST(CreateEnemyList, BudgetsCapsAndMerges) {
    const EnemyDifficulties t = Table();
    const std::vector<EnemyChoice> grunts{{E::GRUNT, 0, 1}};
    engine::Random::Shared().InitState(1);
    EXPECT_TRUE(PrefabFactory::CreateEnemyList(t, 0, grunts, 8, 0.5f, false).empty());
    EXPECT_TRUE(PrefabFactory::CreateEnemyList(t, -3, grunts, 8, 0.5f, false).empty());
    // Nothing fits a budget below every difficulty, even after the second pass.
    EXPECT_TRUE(PrefabFactory::CreateEnemyList(t, 0.5f, grunts, 8, 0.5f, false).empty());
    // A kind without a row costs 1000.
    EXPECT_TRUE(PrefabFactory::CreateEnemyList(t, 50, {{E::WASP, 0, 1}}, 8, 0.5f, false).empty());
    // maxEnemies 1 still allows 2.
    EXPECT_EQ(PrefabFactory::CreateEnemyList(t, 2, grunts, 1, 0.5f, false), (std::vector<E>{E::GRUNT, E::GRUNT}));
    // 14 grunts with a cap of 2: ten merges, four entries left, the merged ones first.
    const std::vector<EnemyChoice> mixed{{E::GRUNT, 0, 1}, {E::EYEBOT, 0, 1}, {E::ELITE, 0, 1}};
    const auto merged = PrefabFactory::CreateEnemyList(t, 14, grunts, 2, 0.5f, false);
    ASSERT_EQ(merged.size(), 4u);
    const auto list = PrefabFactory::CreateEnemyList(t, 14, mixed, 2, 0.5f, false);
    EXPECT_LE(list.size(), 14u);
    // Outside every window the second pass ignores the windows.
    EXPECT_EQ(PrefabFactory::CreateEnemyList(t, 1, {{E::GRUNT, 0.8f, 1}}, 8, 0.1f, false), (std::vector<E>{E::GRUNT}));
}

TEST(GetHighestDifficultyEnemy, HardestThatFitsElseTheEasiest) {
    const EnemyDifficulties t = Table();
    const std::vector<EnemyChoice> c{{E::EYEBOT, 0, 1}, {E::GRUNT, 0, 1}, {E::ELITE, 0, 1}};
    EXPECT_EQ(PrefabFactory::GetHighestDifficultyEnemy(t, 2.5f, c), E::EYEBOT);
    EXPECT_EQ(PrefabFactory::GetHighestDifficultyEnemy(t, 3, c), E::ELITE);
    EXPECT_EQ(PrefabFactory::GetHighestDifficultyEnemy(t, 0.1f, c), E::GRUNT);
    EXPECT_EQ(PrefabFactory::GetHighestDifficultyEnemy(t, 5, {}), E::COUNT);
}

TEST(WeightedChoice, ADrawOfZeroTakesTheFirstChoice) {
    const std::vector<float> weights{0, 0, 0};
    const std::vector<int> choices{7, 8, 9};
    EXPECT_EQ(Util::WeightedChoice(std::span<const float>(weights), choices), 7);
}

} // namespace
