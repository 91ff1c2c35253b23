#pragma once
// Navigation groups: which part of the navigation mesh an agent of a given size walks (or flies) on.
// NavMeshHandler::AreaMask turns a group into the area mask the navigation queries take.
#include <cstdint>

enum class E_NAV_GROUP : int32_t {
    SMALL = 0,
    MEDIUM = 1,
    LARGE = 2,
    FLY = 3,
};
