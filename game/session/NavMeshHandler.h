#pragma once
// The world scene's navigation: maps each navigation group to an area mask and wraps the three mesh
// queries the game uses, so callers pass a group instead of a mask. When it first becomes active it
// replaces whatever navigation data the navigation system holds with this scene's: the meshes are
// built from the scene's walkable geometry (colliders under groundRoot), with the colliders under
// mapRoot and every NavBlock cut out, hidden rooms included. Destroying it removes the data.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "math/Types.h"
#include "navigation/NavPath.h"
#include "navigation/NavQueryResults.h"
#include "session/AreaDefinition.h"
#include "session/E_NAV_GROUP.h"

namespace engine {
class GameObject;
struct NavBuildInput;
} // namespace engine

class NavMeshHandler : public engine::Component {
public:
    // Names of the areas whose built mesh is added, in order; empty adds every area.
    std::vector<std::string> navMeshDatas;
    // Id of the last data instance added (its area index); -1 while none is.
    int navMeshDataInstance_id = -1;

    // Build inputs. Walkable floors: the colliders under groundRoot (their tops; meshes as they are).
    engine::Handle<engine::GameObject> groundRoot;
    // Obstacles: the non-trigger colliders under mapRoot, cut out of the floors.
    engine::Handle<engine::GameObject> mapRoot;
    // Not read by the game; kept for the content tools.
    std::string meshMaterial;
    // One per area; empty keeps the navigation system's table.
    std::vector<AreaDefinition> areaDefinitions;
    float finalAgentRadius = 0.5f;  // metres
    float finalAgentHeight = 2.0f;  // metres
    float finalMaxSlope = 45.0f;    // degrees
    float finalMaxStep = 0.5f;      // metres
    std::vector<engine::Color> debugColors{engine::Color{1, 1, 1, 1}, engine::Color{0, 1, 0, 1},
                                           engine::Color{1, 1, 0, 1}, engine::Color{1, 0, 0, 1}};
    // Obstacles whose height is at most this (metres) are low: flying areas leave them out.
    float lowObstacleHeight = 1.5f;

    static void Describe(engine::TypeBuilder<NavMeshHandler>& t);
    std::string_view TypeName() const override { return "NavMeshHandler"; }

    // Mask of the group's areas: 1 shifted left by the index of the area named like the group
    // (index & 31, so a missing name gives bit 31); FLY is 4, fixed. Computed once per process.
    static uint32_t AreaMask(E_NAV_GROUP navGroup);
    // The mask rule on its own: 1 << (areaIndex & 31).
    static uint32_t MaskForAreaIndex(int areaIndex) { return 1u << (static_cast<uint32_t>(areaIndex) & 31u); }

    // Nearest mesh point within maxDistance (metres) on the group's areas. With filterPosition, pt is
    // first clamped into the current room (see SetPositionFilter).
    static bool SamplePosition(engine::Vec3 pt, engine::NavHit& hit, float maxDistance, E_NAV_GROUP navGroup,
                               bool filterPosition);
    // Path from source to target on the group's areas; true when the path can be followed (complete,
    // or partial toward an unreachable target).
    static bool CalculatePath(engine::Vec3 source, engine::Vec3 target, engine::NavPath& path, E_NAV_GROUP navGroup);
    // Straight walk on the mesh from start toward end: where it is blocked, or end unchanged.
    static engine::Vec3 Raycast(engine::Vec3 start, engine::Vec3 end, E_NAV_GROUP navGroup);

    // The level manager's clamp into the current room, used by SamplePosition's filterPosition.
    using PositionFilter = engine::Vec3 (*)(engine::Vec3);
    static void SetPositionFilter(PositionFilter filter) { positionFilter_ = filter; }

    // Collects this scene's build input (floors, obstacles, NavBlocks, inactive objects included).
    void CollectBuildInput(engine::NavBuildInput& input) const;
    // Removes all navigation data and builds this scene's again (what first activation does), for a
    // level that moves its obstacles after load. Slow: tens of milliseconds for a room.
    void Rebuild();

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:

    static inline PositionFilter positionFilter_ = nullptr;
};
