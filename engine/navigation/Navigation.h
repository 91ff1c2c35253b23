#pragma once
// The navigation queries of the current runtime's world, for game code. With no NavigationSystem
// on the current runtime they fail cleanly: no hit, an Invalid path, a walk blocked at its start.
#include <cstdint>
#include <optional>
#include <string_view>

#include "math/Types.h"
#include "navigation/NavPath.h"
#include "navigation/NavQueryResults.h"

namespace engine {

class NavigationWorld;

class Navigation {
public:
    static NavigationWorld* World();
    static int FindArea(std::string_view name);       // -1 when unknown
    static uint32_t AreaMask(std::string_view name); // 0 when unknown
    static std::optional<NavHit> SamplePosition(Vec3 point, float maxDistance, uint32_t areaMask);
    static PathStatus CalculatePath(Vec3 start, Vec3 end, uint32_t areaMask, NavPath& out);
    static NavRaycastResult Raycast(Vec3 start, Vec3 end, uint32_t areaMask);
};

} // namespace engine
