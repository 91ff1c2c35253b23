#pragma once
// One link of a level's room chain: the room, the room entered when it is left, the doors between
// them, the room's difficulty budget and the enemies created in it. Link k describes room k of the
// chain (room 0 is the start room); the last link has no next room and exits through END.
#include <vector>

#include "core/Handle.h"
#include "session/E_DOOR_DIRECTION.h"
#include "session/E_ENEMY_TYPE.h"

class LevelRoom;

struct RoomDefinition {
    engine::Handle<LevelRoom> room;
    engine::Handle<LevelRoom> nextRoom; // empty for the last link
    E_DOOR_DIRECTION enterDirection = E_DOOR_DIRECTION::START; // side of nextRoom it is entered by
    E_DOOR_DIRECTION exitDirection = E_DOOR_DIRECTION::END;    // side of room it is left by
    float difficulty = 0; // budget before the room's multiplier
    std::vector<E_ENEMY_TYPE> enemies;
};
