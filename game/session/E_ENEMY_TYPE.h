#pragma once
// The enemy kinds. COUNT doubles as "no kind" (for example when an enemy wants no grouping partner).
#include <cstdint>

enum class E_ENEMY_TYPE : int32_t {
    ELITE = 0,
    ROLLER = 1,
    HAMBERDER = 2,
    TURRET = 3,
    EYEBOT = 4,
    GRUNT = 5,
    WASP = 6,
    HEAVY_DRONE = 7,
    ROCKET_ROBOT = 8,
    HEAVY_DRONE_MINIBOSS = 9,
    HAMBERDER_MINIBOSS = 10,
    TANK_BOSS = 11,
    COUNT = 12,
};
