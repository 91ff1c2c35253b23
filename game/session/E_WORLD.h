#pragma once
// The worlds a level can be played in; each names the scene that holds its rooms.
#include <cstdint>

enum class E_WORLD : int32_t {
    FOREST = 0,
};
