#pragma once
// One area's built mesh with its query object and the scratch buffers its searches reuse.
#include <array>
#include <optional>

#include "core/InplaceFunction.h"
#include "math/Types.h"
#include "navigation/NavPath.h"
#include "navigation/NavQueryResults.h"
#include "navigation/internal/DetourPtr.h"

namespace engine::nav {

class NavAreaMesh {
public:
    // Room for the polygon corridor of one search; longer searches end partial.
    static constexpr int kMaxPathPolys = 256;

    NavAreaMesh(NavMeshPtr mesh, int areaIndex, int maxSearchNodes);
    bool Valid() const { return query_ != nullptr; }

    dtNavMesh* mesh() const { return mesh_.get(); }
    dtNavMeshQuery* query() const { return query_.get(); }
    const dtQueryFilter& filter() const { return filter_; }

    // Nearest polygon within the box around point; 0 when none.
    dtPolyRef Nearest(const Vec3& point, const Vec3& halfExtents, Vec3& onMesh) const;

    std::optional<NavHit> SamplePosition(Vec3 point, float maxDistance) const;
    PathStatus CalculatePath(Vec3 start, Vec3 end, const Vec3& snap, NavPath& out) const;
    NavRaycastResult Raycast(Vec3 start, Vec3 end, const Vec3& snap) const;

    // A polygon corridor between two snapped points; endOut is the reachable point nearest end.
    // Returns the polygon count (0 on failure); partial when the end is out of reach.
    int FindCorridor(dtPolyRef startRef, const Vec3& start, dtPolyRef endRef, const Vec3& end, dtPolyRef* polys,
                     int maxPolys, bool& partial, Vec3& endOut) const;
    // Length of the straightened path from pos to target through a corridor.
    float StraightLength(const Vec3& pos, const Vec3& target, const dtPolyRef* polys, int count) const;

    using EdgeVisitor = InplaceFunction<void(const Vec3& a, const Vec3& b, bool boundary)>;
    void ForEachPolygonEdge(const EdgeVisitor& visit) const;

private:
    NavMeshPtr mesh_;
    NavQueryPtr query_;
    dtQueryFilter filter_;
    int areaIndex_;
    // Searches run on the game thread only, so one set of buffers per area serves every query.
    mutable std::array<dtPolyRef, kMaxPathPolys> polys_{};
    mutable std::array<float, NavPath::kMaxCorners * 3> straight_{};
};

} // namespace engine::nav
