#pragma once
#include <cstdint>

// The kind of a floating number: picks its colour and whether the number is shown negated.
enum class E_HEALTH_MARKER_TYPE : int32_t {
    HEALTH_DAMAGE = 0,
    HEALTH_HEAL = 1,
    SHIELDS_DAMAGE = 2,
    SHIELDS_HEAL = 3,
    CRIT_DAMAGE = 4,
};
