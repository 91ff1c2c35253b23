#pragma once
// Declared with the bodies; the player character answers MALE-or-not through IsFemale().
#include <cstdint>

enum class Sex : int32_t {
    MALE = 0,
    FEMALE = 1,
    NON_BINARY = 2,
};
