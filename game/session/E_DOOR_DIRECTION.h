#pragma once
// The sides of a room a door can be on. START marks the start room's spawn door; END is the exit
// value of the last link of a level. NORTH, like START, EAST and END, faces +x (see
// Door::DirectionToRotation).
#include <cstdint>
#include <optional>
#include <string_view>

enum class E_DOOR_DIRECTION : int32_t {
    START = 0,
    NORTH = 1,
    EAST = 2,
    SOUTH = 3,
    WEST = 4,
    END = 5,
};

// The member name ("EAST"), or "?" for a value outside the table.
constexpr const char* ToString(E_DOOR_DIRECTION d) {
    switch (d) {
    case E_DOOR_DIRECTION::START: return "START";
    case E_DOOR_DIRECTION::NORTH: return "NORTH";
    case E_DOOR_DIRECTION::EAST: return "EAST";
    case E_DOOR_DIRECTION::SOUTH: return "SOUTH";
    case E_DOOR_DIRECTION::WEST: return "WEST";
    case E_DOOR_DIRECTION::END: return "END";
    }
    return "?";
}
