#pragma once
// Member names of E_ENEMY_TYPE, for logs, the printed level plan and the level parameter files.
#include <optional>
#include <string_view>

#include "session/E_ENEMY_TYPE.h"

// The member name ("GRUNT"), or "?" for a value outside the table.
const char* ToString(E_ENEMY_TYPE type);
// The member with that name, or nothing.
std::optional<E_ENEMY_TYPE> EnemyTypeFromName(std::string_view name);
