#pragma once
// The nine parameters a level node carries into a run; copied into the session's custom properties
// and from there into the level manager's process-wide fields.
#include <cstdint>
#include <vector>

#include "content/TypeBuilder.h"
#include "math/Curve.h"
#include "session/E_ENEMY_TYPE.h"
#include "session/E_WORLD.h"
#include "session/EnemyChoice.h"

struct LevelParameters {
    int32_t nodeID = -1;
    E_WORLD worldType = E_WORLD::FOREST;
    int32_t numRooms = 30; // rooms after the start room
    // Position in the level [0, 1] -> blend factor between minDifficulty and maxDifficulty.
    engine::Curve difficultyProgression = engine::Curve::Linear(0, 0, 1, 1);
    float minDifficulty = 0; // budget of the first room after the start room
    float maxDifficulty = 0; // budget at the end of the curve
    std::vector<EnemyChoice> enemyChoices;
    std::vector<E_ENEMY_TYPE> midBossEnemies;
    std::vector<E_ENEMY_TYPE> endBossEnemies;

    static void Describe(engine::TypeBuilder<LevelParameters>& t) {
        t.Field("nodeID", &LevelParameters::nodeID).Range(0, 9999);
        t.Field("worldType", &LevelParameters::worldType);
        t.Field("numRooms", &LevelParameters::numRooms).Range(1, 500);
        t.Field("difficultyProgression", &LevelParameters::difficultyProgression);
        t.Field("minDifficulty", &LevelParameters::minDifficulty).Range(0, 100000);
        t.Field("maxDifficulty", &LevelParameters::maxDifficulty).Range(0, 100000);
        t.Field("enemyChoices", &LevelParameters::enemyChoices);
        t.Field("midBossEnemies", &LevelParameters::midBossEnemies);
        t.Field("endBossEnemies", &LevelParameters::endBossEnemies);
    }
};
