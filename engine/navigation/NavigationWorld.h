#pragma once
// The navigation server: one walkable mesh per navigation area, built from the scene's walkable
// geometry with each area's agent size; point, path and ray queries over an area mask; and the agents
// that walk those meshes. Scene objects reach it through handles only.
//
// Not thread-safe: queries reuse preallocated search state, so call it from the game thread. Once the
// meshes are built and the agents added, queries and Update allocate nothing.
#include <filesystem>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/InplaceFunction.h"
#include "math/Types.h"
#include "navigation/NavAgentTypes.h"
#include "navigation/NavAreaSettings.h"
#include "navigation/NavBuildInput.h"
#include "navigation/NavPath.h"
#include "navigation/NavQueryResults.h"

namespace engine {

namespace nav {
class NavAgentPool;
class NavAreaMesh;
} // namespace nav

struct NavWorldSettings {
    // Search nodes per area for path queries, [64, 65535]. Searches that run out return their best
    // guess as a partial path.
    int maxSearchNodes = 8192;
    // Half size (metres) of the box in which path ends, ray starts, agent positions and destinations
    // are snapped onto the mesh.
    Vec3 snapHalfExtents{2.f, 3.f, 2.f};
    int maxAgentsPerArea = 128; // [1, 1024]; agents past it wait off the mesh
    // Folder where built meshes are kept between runs, keyed by a hash of the geometry and the
    // settings (one file per level); empty: none. A missing, stale or damaged file is built anew and
    // replaced. Within a process the last few builds are kept in memory either way.
    std::filesystem::path cacheDirectory;
    // Meshes baked when the game was built (same file names as the cache folder), only read: a build
    // whose key is there skips the voxel work and writes nothing. Empty: none.
    std::filesystem::path bakedDirectory;
};

struct NavAreaBuildStats {
    std::string name;
    int polygons = 0;
    int tiles = 0; // tiles that hold polygons
};

struct NavBuildStats {
    double milliseconds = 0.0; // wall-clock time of the whole Build
    bool fromCache = false;    // the meshes were read back, not built
    bool fromBaked = false;    // ... and from the baked folder (fromCache is true too)
    std::vector<NavAreaBuildStats> areas;
};

class NavigationWorld {
public:
    explicit NavigationWorld(NavWorldSettings settings = {});
    ~NavigationWorld();
    NavigationWorld(const NavigationWorld&) = delete;
    NavigationWorld& operator=(const NavigationWorld&) = delete;

    // --- Areas ---------------------------------------------------------------------------------
    // Replaces the area table (1 to 32 areas, unique names). The built meshes are dropped since they
    // no longer match it; agents of areas that still exist wait off the mesh for the next Build,
    // the others are removed. Returns false (table unchanged, reason logged) on invalid settings.
    bool SetAreas(std::vector<NavAreaSettings> areas);
    const std::vector<NavAreaSettings>& Areas() const { return areas_; }
    int FindArea(std::string_view name) const; // index, or -1
    uint32_t AreaMask(std::string_view name) const; // 0 for an unknown name

    // --- Build ---------------------------------------------------------------------------------
    // Builds every area's mesh from the input, replacing what was built before. Agents are kept and
    // placed onto the new meshes (their destinations planned again). Returns false, with the reason
    // in the log and no meshes left, when the input is unusable or no area got a mesh; an area that
    // is empty for its agent size only warns. Timing of the last build is in LastBuildStats.
    bool Build(const NavBuildInput& input);
    // Drops all meshes (scene unload). Queries then fail cleanly; agents wait off the mesh, keeping
    // their handles, until the next Build places them.
    void Clear();
    void RemoveAllAgents();
    bool HasMesh(int areaIndex) const;
    const NavBuildStats& LastBuildStats() const { return stats_; }
    // Forgets the builds this process keeps in memory (the cache folder stays as it is).
    static void ForgetRememberedBuilds();

    // --- Queries (areaMask: bit i = area i; with several areas the nearest result wins) --------
    // Nearest point on a mesh within maxDistance (metres, straight-line) of point.
    std::optional<NavHit> SamplePosition(Vec3 point, float maxDistance, uint32_t areaMask) const;
    // Nearest point on a mesh inside the snapping box (NavWorldSettings::snapHalfExtents) around point.
    std::optional<NavHit> Nearest(Vec3 point, uint32_t areaMask) const;
    // Writes the corners from start to end into out and returns its status. With several areas a
    // complete path beats a partial one, then the shorter (or nearer to end) wins.
    PathStatus CalculatePath(Vec3 start, Vec3 end, uint32_t areaMask, NavPath& out) const;
    // Walks straight along the mesh from start toward end (see NavRaycastResult). With several areas
    // the one whose mesh lies nearest the start is walked.
    NavRaycastResult Raycast(Vec3 start, Vec3 end, uint32_t areaMask) const;

    // --- Agents --------------------------------------------------------------------------------
    // Adds an agent of an area. One that is not near that area's mesh (or added before Build) waits
    // off the mesh and is placed by the next Build or Warp. Empty handle for a bad area index.
    AgentId AddAgent(int areaIndex, Vec3 position, const AgentParams& params);
    bool RemoveAgent(AgentId id);
    bool IsValid(AgentId id) const;
    int AgentCount() const;

    // Snaps the destination onto the agent's mesh and plans the whole path at once. False (path
    // unchanged) when the destination is not near the mesh; an unreachable destination gives a
    // partial path and true. An agent off the mesh remembers it, plans it once placed, and reads false.
    bool SetDestination(AgentId id, Vec3 destination);
    void ResetPath(AgentId id); // drops the path; the agent brakes to a stop
    // Moves the agent onto the mesh at position at once, dropping its path and velocity. False (agent
    // unchanged) when position is not near its area's mesh; with no mesh built yet the agent waits
    // there, off the mesh, and this reads false.
    bool Warp(AgentId id, Vec3 position);
    bool SetParams(AgentId id, const AgentParams& params);
    bool SetSpeed(AgentId id, float speed);
    bool SetStoppingDistance(AgentId id, float stoppingDistance);
    // A stopped agent brakes and stays, keeping its path; clearing it resumes the walk.
    bool SetStopped(AgentId id, bool stopped);
    // Sets the facing (projected flat; a vertical or zero vector is ignored).
    bool SetFacing(AgentId id, Vec3 facing);

    // Steps every agent along its path by dt game seconds.
    void Update(float dt);

    // Getters read zero/false/empty for a stale handle.
    std::optional<AgentParams> GetParams(AgentId id) const;
    Vec3 GetPosition(AgentId id) const;        // on the mesh once placed
    Vec3 GetVelocity(AgentId id) const;        // metres per second, last step
    Vec3 GetDesiredVelocity(AgentId id) const; // what steering asked for in the last step
    Vec3 GetFacing(AgentId id) const;          // horizontal unit vector, turned at angularSpeed
    Vec3 GetSteeringTarget(AgentId id) const;  // next corner of the path (the position if none)
    Vec3 GetDestination(AgentId id) const;     // snapped end of the current path
    float GetRemainingDistance(AgentId id) const; // metres along the path; 0 without a path
    PathStatus GetPathStatus(AgentId id) const;   // Invalid without a path
    bool HasPath(AgentId id) const;
    bool PathPending(AgentId id) const; // always false: paths are planned at once
    bool IsStopped(AgentId id) const;
    bool IsOnMesh(AgentId id) const;
    int GetAreaIndex(AgentId id) const; // -1 for a stale handle

    // --- Debug ---------------------------------------------------------------------------------
    // Every polygon edge of an area's mesh; boundary is true for edges with no neighbour (walls).
    using EdgeVisitor = InplaceFunction<void(const Vec3& a, const Vec3& b, bool boundary)>;
    void ForEachPolygonEdge(int areaIndex, const EdgeVisitor& visit) const;

private:
    const nav::NavAreaMesh* MeshOf(int areaIndex) const;
    void DropMeshes();

    NavWorldSettings settings_;
    std::vector<NavAreaSettings> areas_;
    std::vector<std::unique_ptr<nav::NavAreaMesh>> meshes_; // one slot per area, empty when not built
    std::unique_ptr<nav::NavAgentPool> agents_;
    mutable NavPath scratchPath_; // the losing candidate of a several-area path search
    NavBuildStats stats_;
};

} // namespace engine
