#pragma once
// Combinations of seeking, explosive and piercing bullets. Content may name one; no behaviour is
// keyed on it.
#include <cstdint>

enum class BulletType : int32_t {
    BASIC = 0,
    SEEKING = 1,
    BASIC_EXPLOSIVE = 2,
    SEEKING_EXPLOSIVE = 3,
    BASIC_PIERCING = 4,
    SEEKING_PIERCING = 5,
    BASIC_EXPLOSIVE_PIERCING = 6,
    SEEKING_EXPLOSIVE_PIERCING = 7,
};
