#pragma once
// One enemy kind a level allows in its ordinary rooms, with the stretch of the level (0 = first
// room, 1 = end) in which it may be chosen. Plain data, copied by value.
#include "content/TypeBuilder.h"
#include "session/E_ENEMY_TYPE.h"

struct EnemyChoice {
    E_ENEMY_TYPE type = E_ENEMY_TYPE::GRUNT;
    float minProgress = 0; // [0, 1]
    float maxProgress = 1; // [0, 1]

    bool operator==(const EnemyChoice&) const = default;

    static void Describe(engine::TypeBuilder<EnemyChoice>& t) {
        t.Field("type", &EnemyChoice::type);
        t.Field("minProgress", &EnemyChoice::minProgress);
        t.Field("maxProgress", &EnemyChoice::maxProgress);
    }
};
