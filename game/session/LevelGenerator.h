#pragma once
// Level generation as plain data: rooms described by their doors and tunables, the level's
// parameters and a seed in, the chain of links out. Nothing here touches the scene, so a table of
// seeds can be checked by value; SinglePlayerLevelManager::GenerateLevel maps the result onto the
// world's rooms. All draws come from the shared generator, seeded at the start of Generate.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "math/Curve.h"
#include "session/E_DOOR_DIRECTION.h"
#include "session/E_ENEMY_TYPE.h"
#include "session/EnemyChoice.h"
#include "session/PrefabFactory.h"

class LevelGenerator {
public:
    struct Room {
        std::string name;
        std::vector<E_DOOR_DIRECTION> doors; // in the room's door order
        int maxEnemies = 8;
        float difficultyMultiplier = 1;
        int minRoomNumber = 0;
    };

    struct Input {
        std::vector<Room> rooms;       // every room; the lists below index into it
        int startRoom = 0;
        std::vector<int> allRooms;     // ordinary rooms, in hierarchy order
        std::vector<int> midBossRooms; // generation takes the first of each boss list
        std::vector<int> endBossRooms;
        int nodeId = -1; // for the log only
        engine::Curve difficultyCurve = engine::Curve::Linear(0, 0, 1, 1);
        float minDifficulty = 0;
        float maxDifficulty = 0;
        std::vector<EnemyChoice> enemyChoices;
        std::vector<E_ENEMY_TYPE> midBossEnemies;
        std::vector<E_ENEMY_TYPE> endBossEnemies;
        EnemyDifficulties difficulties;
    };

    struct Link {
        int room = -1;
        int nextRoom = -1; // -1 for the last link
        E_DOOR_DIRECTION enterDirection = E_DOOR_DIRECTION::START;
        E_DOOR_DIRECTION exitDirection = E_DOOR_DIRECTION::END;
        float difficulty = 0;
        std::vector<E_ENEMY_TYPE> enemies;
        bool operator==(const Link&) const = default;
    };

    // The chain for nRooms rooms (the start room included). nRooms below 2 is not supported: the
    // result is then the start room's END link alone.
    static std::vector<Link> Generate(const Input& input, int nRooms, int seed);

    // `room` connects to `other` entered through enterDirection when room has a door whose
    // counterpart is enterDirection and other has a door on enterDirection; exitDirection is then
    // other's first door on another side (enterDirection when it has none, or when they do not
    // connect).
    static bool CanConnect(const Room& room, const Room* other, E_DOOR_DIRECTION enterDirection,
                           E_DOOR_DIRECTION& exitDirection);

    // The level seed of a session name: sum of code(c_i) * 100^i, the power taken in single
    // precision and saturated to 32 bits, the sum and products wrapping at 32 bits.
    static int32_t SeedFromName(std::string_view sessionName);

    // [{"room", "nextRoom", "enterDirection", "exitDirection", "difficulty", "enemies"}, ...]
    static nlohmann::ordered_json ToJson(const Input& input, const std::vector<Link>& links);
    // A digest of the chain (rooms, directions, budgets, enemies) for determinism checks.
    static uint64_t Hash(const std::vector<Link>& links);
};
