#pragma once
// The menus the controller keeps one of current; an index into its menu list. LENGTH is the count
// and also "no menu" (while a level runs). PAUSE is the in-level pause menu.
#include <cstdint>
#include <optional>
#include <string_view>

enum class MenuType : int32_t { WORLD_MAP = 0, OPTIONS = 1, DEATH = 2, FEEDBACK = 3, LOADING = 4, PAUSE = 5, LENGTH = 6 };

std::string_view MenuTypeName(MenuType type);
std::optional<MenuType> ParseMenuType(std::string_view name);
