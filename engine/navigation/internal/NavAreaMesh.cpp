/*
 * Answers questions about one area's walkable mesh: the nearest point on it, the way between two
 * points, and how far a straight walk gets. Nearest snaps a point to a polygon, FindCorridor finds
 * the chain of polygons between two of them, and Detour's straight path search pulls that chain
 * into corners. The methods share query_ and the buffers polys_ and straight_, so a call
 * overwrites what an earlier one left there, and calls must not overlap.
 */
#include "navigation/internal/NavAreaMesh.h"

#include <cfloat>
#include <cmath>

#include "core/Log.h"

namespace engine::nav {
namespace {
Vec3 ToVec(const float* p) { return {p[0], p[1], p[2]}; }
} // namespace

NavAreaMesh::NavAreaMesh(NavMeshPtr mesh, int areaIndex, int maxSearchNodes)
    : mesh_(std::move(mesh)), areaIndex_(areaIndex) {
    filter_.setIncludeFlags(kWalkableFlag);
    filter_.setExcludeFlags(0);
    NavQueryPtr query(dtAllocNavMeshQuery());
    // Takes the mesh from mesh_, because the parameter was moved from and is empty by now.
    if (query && dtStatusSucceed(query->init(mesh_.get(), maxSearchNodes))) query_ = std::move(query);
    else Log::ErrorF("navigation area {}: could not set up the query", areaIndex);
}

dtPolyRef NavAreaMesh::Nearest(const Vec3& point, const Vec3& halfExtents, Vec3& onMesh) const {
    dtPolyRef ref = 0;
    // A search that finds no polygon in the box still succeeds, with ref 0, so both are tested
    // below. Going through this local array lets a caller pass one vector as both point and
    // onMesh, as NavAgentPool::SetDestination does.
    float nearest[3];
    if (dtStatusFailed(query_->findNearestPoly(Ptr(point), Ptr(halfExtents), &filter_, &ref, nearest)) || !ref)
        return 0;
    onMesh = ToVec(nearest);
    return ref;
}

std::optional<NavHit> NavAreaMesh::SamplePosition(Vec3 point, float maxDistance) const {
    if (!(maxDistance >= 0.f)) return std::nullopt;
    Vec3 onMesh;
    if (!Nearest(point, Vec3{maxDistance}, onMesh)) return std::nullopt;
    // The search box is wider than the sphere the caller asked for: trim its corners.
    const float distance = glm::distance(point, onMesh);
    // With maxDistance 1, a point 0.8 m off along both x and z is inside the box but 1.13 m away,
    // so it is refused.
    if (distance > maxDistance) return std::nullopt;
    return NavHit{onMesh, distance, areaIndex_};
}

int NavAreaMesh::FindCorridor(dtPolyRef startRef, const Vec3& start, dtPolyRef endRef, const Vec3& end,
                              dtPolyRef* polys, int maxPolys, bool& partial, Vec3& endOut) const {
    int count = 0;
    const dtStatus status =
        query_->findPath(startRef, endRef, Ptr(start), Ptr(end), &filter_, polys, &count, maxPolys);
    if (dtStatusFailed(status) || count == 0) return 0;
    partial = polys[count - 1] != endRef || (status & DT_PARTIAL_RESULT) != 0 || (status & DT_BUFFER_TOO_SMALL) != 0;
    endOut = end;
    // An unreachable goal gives a chain that ends at the polygon the search judged closest to it,
    // and a chain cut off at maxPolys stops early too. Either way the path ends at that last
    // polygon's point nearest to the goal.
    if (polys[count - 1] != endRef) {
        float closest[3];
        if (dtStatusFailed(query_->closestPointOnPoly(polys[count - 1], Ptr(end), closest, nullptr))) return 0;
        endOut = ToVec(closest);
    }
    return count;
}

PathStatus NavAreaMesh::CalculatePath(Vec3 start, Vec3 end, const Vec3& snap, NavPath& out) const {
    out.Clear();
    Vec3 s, e;
    const dtPolyRef startRef = Nearest(start, snap, s);
    const dtPolyRef endRef = Nearest(end, snap, e);
    if (!startRef || !endRef) return PathStatus::Invalid;
    bool partial = false;
    Vec3 reached;
    const int count = FindCorridor(startRef, s, endRef, e, polys_.data(), kMaxPathPolys, partial, reached);
    if (count == 0) return PathStatus::Invalid;
    int corners = 0;
    // Ends at reached rather than e, since the target has to lie on the chain's last polygon.
    const dtStatus status = query_->findStraightPath(Ptr(s), Ptr(reached), polys_.data(), count, straight_.data(),
                                                     nullptr, nullptr, &corners, NavPath::kMaxCorners);
    if (dtStatusFailed(status) || corners == 0) return PathStatus::Invalid;
    // Corners past the buffer are dropped; the path then ends short of its goal, so it is partial.
    if (status & DT_BUFFER_TOO_SMALL) partial = true;
    for (int i = 0; i < corners; ++i) out.corners[i] = ToVec(&straight_[i * 3]);
    out.count = corners;
    out.status = partial ? PathStatus::Partial : PathStatus::Complete;
    out.areaIndex = areaIndex_;
    return out.status;
}

NavRaycastResult NavAreaMesh::Raycast(Vec3 start, Vec3 end, const Vec3& snap) const {
    NavRaycastResult r;
    r.position = start;
    Vec3 s;
    const dtPolyRef startRef = Nearest(start, snap, s);
    if (!startRef) return r;
    r.areaIndex = areaIndex_;
    float t = 0.f, normal[3] = {0.f, 0.f, 0.f};
    int count = 0;
    if (dtStatusFailed(query_->raycast(startRef, Ptr(s), Ptr(end), &filter_, &t, normal, polys_.data(), &count,
                                       kMaxPathPolys))) {
        r.position = s;
        return r;
    }
    if (t == FLT_MAX) {
        // Nothing in the way: the walk ends exactly where the caller asked.
        r.blocked = false;
        r.position = end;
        r.distance = glm::distance(s, end);
        return r;
    }
    // t is the fraction of the way covered: 0.25 of a 10 m walk stops 2.5 m from s.
    Vec3 hit = s + (end - s) * t;
    if (count > 0) {
        float h = 0.f;
        // The ray is followed in the horizontal plane only, so the height is taken from the last
        // polygon crossed; if that fails, the interpolated height stays.
        if (dtStatusSucceed(query_->getPolyHeight(polys_[count - 1], Ptr(hit), &h))) hit.y = h;
    }
    r.position = hit;
    r.normal = ToVec(normal);
    r.distance = glm::distance(s, hit);
    return r;
}

float NavAreaMesh::StraightLength(const Vec3& pos, const Vec3& target, const dtPolyRef* polys, int count) const {
    if (count <= 0) return 0.f;
    int corners = 0;
    const dtStatus status = query_->findStraightPath(Ptr(pos), Ptr(target), polys, count, straight_.data(), nullptr,
                                                     nullptr, &corners, NavPath::kMaxCorners);
    // Without a straightened path, the direct distance serves as a lower estimate.
    if (dtStatusFailed(status) || corners == 0) return glm::distance(pos, target);
    float length = 0.f;
    Vec3 prev = pos;
    for (int i = 0; i < corners; ++i) {
        const Vec3 c = ToVec(&straight_[i * 3]);
        length += glm::distance(prev, c);
        prev = c;
    }
    // A path longer than the corner buffer: count the rest as a straight line.
    if (status & DT_BUFFER_TOO_SMALL) length += glm::distance(prev, target);
    return length;
}

void NavAreaMesh::ForEachPolygonEdge(const EdgeVisitor& visit) const {
    const dtNavMesh& nav = *mesh_;
    for (int t = 0; t < nav.getMaxTiles(); ++t) {
        const dtMeshTile* tile = nav.getTile(t);
        // Tile places not in use have no header.
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            for (int i = 0; i < poly.vertCount; ++i) {
                const int j = (i + 1) % poly.vertCount;
                // A shared edge is visited from both sides; report it once.
                bool boundary = poly.neis[i] == 0;
                if (poly.neis[i] & DT_EXT_LINK) {
                    // An edge on a tile border counts as a wall unless a link joins it to another
                    // tile. It skips the duplicate check below, so a joined border is reported
                    // from both tiles.
                    boundary = true;
                    for (unsigned k = poly.firstLink; k != DT_NULL_LINK; k = tile->links[k].next)
                        if (tile->links[k].edge == i) boundary = false;
                } else if (!boundary && poly.neis[i] - 1 < p) {
                    // Neighbours within a tile are stored as index + 1. Where polygons 2 and 5
                    // meet, polygon 5 holds 3, and 3 - 1 is below 5, so only polygon 2 reports the
                    // edge.
                    continue;
                }
                visit(ToVec(&tile->verts[poly.verts[i] * 3]), ToVec(&tile->verts[poly.verts[j] * 3]), boundary);
            }
        }
    }
}

} // namespace engine::nav
