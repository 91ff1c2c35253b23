/*
 * Builds tiled Detour meshes, one per area, from plain triangles and box obstacles. Plan runs
 * first for each area in turn: it flattens the geometry, derives the voxel and tile configuration
 * and sets up an empty mesh. BuildTile then runs for the tiles of all areas in one parallel pass,
 * and Join adds the results to each mesh in row order. A tile's data belongs to its slot in the
 * plan until the mesh takes it or Join or Build frees it.
 */
#include "navigation/internal/NavMeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "core/Log.h"
#include "core/ParallelFor.h"

namespace engine::nav {
namespace {

// Box faces by corner index (bit 0 = +x, bit 1 = +y, bit 2 = +z); only their extent matters here,
// since every face of an obstacle is rasterised as unwalkable.
constexpr int kBoxFaces[12][3] = {
    {2, 6, 7}, {2, 7, 3}, {0, 1, 5}, {0, 5, 4}, {1, 3, 7}, {1, 7, 5},
    {0, 4, 6}, {0, 6, 2}, {4, 5, 7}, {4, 7, 6}, {0, 2, 3}, {0, 3, 1},
};

// The area's share of the input as flat arrays: walkable triangles first, then the obstacles it keeps.
struct AreaGeometry {
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> triAreas;
    float bmin[3]{}, bmax[3]{};
};

void Gather(const NavBuildInput& input, const NavAreaSettings& area, AreaGeometry& g) {
    g.verts.reserve(input.vertices.size() * 3 + input.obstacles.size() * 24);
    for (const Vec3& v : input.vertices) g.verts.insert(g.verts.end(), {v.x, v.y, v.z});
    g.tris.assign(input.indices.begin(), input.indices.end());
    const int walkableTris = static_cast<int>(g.tris.size() / 3);
    // The marking call only raises triangles within the slope limit and leaves the rest as they
    // were, so all start as unwalkable. It runs before the boxes are appended, so a flat box top
    // is not marked as floor here.
    g.triAreas.assign(walkableTris, RC_NULL_AREA);
    rcContext ctx(false);
    rcMarkWalkableTriangles(&ctx, area.maxSlopeDegrees, g.verts.data(), static_cast<int>(input.vertices.size()),
                            g.tris.data(), walkableTris, g.triAreas.data());
    for (const NavBoxObstacle& box : input.obstacles) {
        if (box.low && area.fly) continue;
        Vec3 corners[8];
        box.Corners(corners);
        // Corner indices are relative to the box, so they shift by the vertices already stored:
        // with 12 input vertices the first box starts at 12 and its face {2, 6, 7} becomes 14, 18,
        // 19.
        const int base = static_cast<int>(g.verts.size() / 3);
        for (const Vec3& c : corners) g.verts.insert(g.verts.end(), {c.x, c.y, c.z});
        for (const auto& face : kBoxFaces) {
            for (int i : face) g.tris.push_back(base + i);
            g.triAreas.push_back(RC_NULL_AREA);
        }
    }
    rcCalcBounds(g.verts.data(), static_cast<int>(g.verts.size() / 3), g.bmin, g.bmax);
}

// Owns the intermediate stages of one tile. The free functions accept null, so an early return
// from BuildTile at any stage releases just what was allocated.
struct TileScratch {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    ~TileScratch() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

// Builds one tile's mesh data. Returns false on a library failure; data stays null for an empty tile.
bool BuildTile(rcContext& ctx, const AreaGeometry& g, const rcConfig& base, const NavAreaSettings& area, int tx,
               int ty, unsigned char*& data, int& dataSize, int& polys) {
    data = nullptr;
    dataSize = 0;
    polys = 0;
    rcConfig cfg = base;
    const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
    // With 64 cells of 0.5 a tile spans 32 units, so tile 2 starts 64 units from the area's
    // minimum; a border of 4 cells then widens its 32 units to 36, matching the 72 cells of
    // cfg.width.
    cfg.bmin[0] = g.bmin[0] + static_cast<float>(tx) * tileWorld;
    cfg.bmin[2] = g.bmin[2] + static_cast<float>(ty) * tileWorld;
    cfg.bmax[0] = cfg.bmin[0] + tileWorld;
    cfg.bmax[2] = cfg.bmin[2] + tileWorld;
    // The border lets erosion and region building see past the tile edge, so tiles join cleanly.
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[0] -= border;
    cfg.bmin[2] -= border;
    cfg.bmax[0] += border;
    cfg.bmax[2] += border;

    TileScratch s;
    s.solid = rcAllocHeightfield();
    if (!s.solid || !rcCreateHeightfield(&ctx, *s.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return false;
    if (!rcRasterizeTriangles(&ctx, g.verts.data(), static_cast<int>(g.verts.size() / 3), g.tris.data(),
                              g.triAreas.data(), static_cast<int>(g.triAreas.size()), *s.solid, cfg.walkableClimb))
        return false;
    // The order matters: the first filter can turn an unwalkable span just above a walkable one
    // back into floor, and the ledge and headroom filters must still be able to reject it.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *s.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *s.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *s.solid);

    s.chf = rcAllocCompactHeightfield();
    if (!s.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *s.solid, *s.chf))
        return false;
    if (s.chf->spanCount == 0) return true;
    // Shrinks the floor by the agent's radius, so a path can treat the agent as a point. It comes
    // before the distance field and regions, which are built from what remains.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *s.chf)) return false;
    if (!rcBuildDistanceField(&ctx, *s.chf)) return false;
    if (!rcBuildRegions(&ctx, *s.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return false;

    s.cset = rcAllocContourSet();
    if (!s.cset || !rcBuildContours(&ctx, *s.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *s.cset)) return false;
    if (s.cset->nconts == 0) return true;
    s.pmesh = rcAllocPolyMesh();
    if (!s.pmesh || !rcBuildPolyMesh(&ctx, *s.cset, cfg.maxVertsPerPoly, *s.pmesh)) return false;
    s.dmesh = rcAllocPolyMeshDetail();
    if (!s.dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *s.pmesh, *s.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *s.dmesh))
        return false;
    if (s.pmesh->npolys == 0) return true;
    if (s.pmesh->nverts >= 0xffff) {
        Log::ErrorF("navigation area {}: a tile has {} vertices, over the mesh limit; lower tileSizeCells",
                    area.name, s.pmesh->nverts);
        return false;
    }
    for (int i = 0; i < s.pmesh->npolys; ++i) {
        s.pmesh->flags[i] = s.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;
        s.pmesh->areas[i] = 0;
    }

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = s.pmesh->verts;
    params.vertCount = s.pmesh->nverts;
    params.polys = s.pmesh->polys;
    params.polyAreas = s.pmesh->areas;
    params.polyFlags = s.pmesh->flags;
    params.polyCount = s.pmesh->npolys;
    params.nvp = s.pmesh->nvp;
    params.detailMeshes = s.dmesh->meshes;
    params.detailVerts = s.dmesh->verts;
    params.detailVertsCount = s.dmesh->nverts;
    params.detailTris = s.dmesh->tris;
    params.detailTriCount = s.dmesh->ntris;
    params.walkableHeight = area.agentHeight;
    params.walkableRadius = area.agentRadius;
    params.walkableClimb = area.maxClimb;
    params.tileX = tx;
    params.tileY = ty;
    params.tileLayer = 0;
    // Voxels stand on the surface, so the mesh comes out one cell above it: lower it back, or agents
    // would hover a cell above the floor they walk.
    for (int i = 0; i < s.dmesh->nverts; ++i) s.dmesh->verts[i * 3 + 1] -= cfg.ch;
    // Polygon vertices are stored in cells relative to bmin, so lowering the bounds lowers them,
    // while the detail vertices above are in world units and needed their own shift. With cells
    // 0.2 high and bmin at 1.0, a vertex at height 3 moves from 1.6 to 1.4.
    rcVcopy(params.bmin, s.pmesh->bmin);
    rcVcopy(params.bmax, s.pmesh->bmax);
    params.bmin[1] -= cfg.ch;
    params.bmax[1] -= cfg.ch;
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    // The call copies what it needs out of the scratch meshes into one block, which then belongs
    // to the caller and is freed with dtFree.
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) return false;
    polys = s.pmesh->npolys;
    return true;
}

// Smallest number of bits whose power of two reaches v: 1 gives 0, 5 gives 3, 8 gives 3.
int Log2Ceil(unsigned v) {
    int bits = 0;
    while ((1u << bits) < v) ++bits;
    return bits;
}

} // namespace

namespace {

// One area's share of a build: its geometry, its configuration and its (empty) mesh, with a slot
// for each of its tiles.
struct AreaPlan {
    // Written by one job and read by Join afterwards. With ok set and data null the tile is empty,
    // which is not an error.
    struct TileBuild {
        unsigned char* data = nullptr;
        int size = 0;
        int polys = 0;
        bool ok = false;
        LogCapture::Lines lines;
    };
    const NavAreaSettings* area = nullptr;
    AreaGeometry g;
    rcConfig cfg{};
    dtNavMeshParams mp{};
    NavMeshPtr mesh;
    int tilesX = 0, tilesY = 0;
    std::vector<TileBuild> tiles;
};

bool Plan(const NavBuildInput& input, const NavAreaSettings& area, AreaPlan& plan) {
    const NavBuildSettings& bs = input.settings;
    plan.area = &area;
    AreaGeometry& g = plan.g;
    Gather(input, area, g);

    rcConfig& cfg = plan.cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = bs.cellSize;
    cfg.ch = bs.cellHeight;
    cfg.walkableSlopeAngle = area.maxSlopeDegrees;
    // Height and radius round up and climb rounds down, so rounding errs against the agent: with
    // cells 0.25 high, a height of 1.8 needs 8 cells and a climb of 0.6 allows 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(area.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(area.maxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(area.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(bs.edgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = bs.edgeMaxError;
    cfg.minRegionArea = bs.regionMinSize * bs.regionMinSize;
    cfg.mergeRegionArea = bs.regionMergeSize * bs.regionMergeSize;
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = bs.tileSizeCells;
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = bs.detailSampleDistance < 0.9f ? 0.f : cfg.cs * bs.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * bs.detailSampleMaxError;
    // Vertical bounds cover all the geometry; the horizontal ones are set per tile.
    cfg.bmin[1] = g.bmin[1];
    cfg.bmax[1] = g.bmax[1];

    int gridW = 0, gridH = 0;
    rcCalcGridSize(g.bmin, g.bmax, cfg.cs, &gridW, &gridH);
    // Rounds up so that a partly covered last tile counts: 130 cells at 64 per tile give 193 / 64
    // = 3.
    plan.tilesX = (gridW + cfg.tileSize - 1) / cfg.tileSize;
    plan.tilesY = (gridH + cfg.tileSize - 1) / cfg.tileSize;
    // Polygon references pack salt, tile and polygon bits into 32 bits; the salt needs at least 10.
    const int tileBits = Log2Ceil(static_cast<unsigned>(std::max(1, plan.tilesX * plan.tilesY)));
    // 15 tiles take 4 bits and leave the polygons their cap of 14; 1000 tiles take 10 and leave
    // 12, or 4096 polygons a tile. At 15 tile bits only 7 remain and the area is refused.
    const int polyBits = std::min(14, 22 - tileBits);
    if (polyBits < 8) {
        Log::ErrorF("navigation area {}: {} x {} tiles is too many; raise tileSizeCells", area.name, plan.tilesX,
                    plan.tilesY);
        return false;
    }

    dtNavMeshParams& mp = plan.mp;
    std::memset(&mp, 0, sizeof(mp));
    // The origin must be the same corner BuildTile measures its tiles from, or tile coordinates
    // and tile bounds would disagree.
    rcVcopy(mp.orig, g.bmin);
    mp.tileWidth = static_cast<float>(cfg.tileSize) * cfg.cs;
    mp.tileHeight = mp.tileWidth;
    mp.maxTiles = 1 << tileBits;
    mp.maxPolys = 1 << polyBits;
    plan.mesh.reset(dtAllocNavMesh());
    if (!plan.mesh || dtStatusFailed(plan.mesh->init(&mp))) {
        Log::ErrorF("navigation area {}: could not set up the mesh", area.name);
        return false;
    }
    plan.tiles.resize(static_cast<size_t>(plan.tilesX) * static_cast<size_t>(plan.tilesY));
    return true;
}

// Adds the built tiles in row order, as if built one by one (the same tile slots, the same polygon
// references), with the lines each one logged. Frees what it does not add.
bool Join(AreaPlan& plan, BuiltMesh& out) {
    const NavAreaSettings& area = *plan.area;
    bool failed = false;
    for (size_t i = 0; i < plan.tiles.size(); ++i) {
        AreaPlan::TileBuild& t = plan.tiles[i];
        // One failure rejects the area, but the loop goes on to free the data the remaining tiles
        // still own.
        if (failed) {
            if (t.data) dtFree(t.data);
            continue;
        }
        const int tx = static_cast<int>(i) % plan.tilesX, ty = static_cast<int>(i) / plan.tilesX;
        Log::WriteAll(t.lines);
        // A failed tile has no data to free: allocating it is the last step of BuildTile that can
        // fail.
        if (!t.ok) {
            Log::ErrorF("navigation area {}: building tile ({}, {}) failed", area.name, tx, ty);
            failed = true;
            continue;
        }
        if (!t.data) continue;
        if (t.polys > plan.mp.maxPolys) {
            dtFree(t.data);
            Log::ErrorF("navigation area {}: tile ({}, {}) has {} polygons, over the limit of {}", area.name, tx, ty,
                        t.polys, plan.mp.maxPolys);
            failed = true;
            continue;
        }
        // With this flag the mesh frees the data itself, but only once the tile is accepted; on
        // failure it is still ours to free.
        if (dtStatusFailed(plan.mesh->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(t.data);
            Log::ErrorF("navigation area {}: could not add tile ({}, {})", area.name, tx, ty);
            failed = true;
            continue;
        }
        out.polygons += t.polys;
        ++out.tiles;
    }
    if (failed) {
        out = {};
        return false;
    }
    if (out.tiles > 0) out.mesh = std::move(plan.mesh);
    return true;
}

} // namespace

bool NavMeshBuilder::Build(const NavBuildInput& input, const std::vector<NavAreaSettings>& areas,
                           std::vector<BuiltMesh>& out) {
    out.clear();
    out.resize(areas.size());
    if (input.indices.empty()) return true;
    std::vector<AreaPlan> plans(areas.size());
    for (size_t a = 0; a < areas.size(); ++a)
        if (!Plan(input, areas[a], plans[a])) return false;

    // Every tile of every area is independent: one pass builds them all side by side.
    struct Job {
        size_t area, tile;
    };
    std::vector<Job> jobs;
    for (size_t a = 0; a < plans.size(); ++a)
        for (size_t t = 0; t < plans[a].tiles.size(); ++t) jobs.push_back({a, t});
    // Jobs only read the shared plan and write their own tile slot, and each has its own Recast
    // context and log capture. Join replays the captured lines, which keeps the log in tile order
    // whatever order the jobs finish in.
    ParallelFor(jobs.size(), [&](size_t j) {
        AreaPlan& plan = plans[jobs[j].area];
        const int i = static_cast<int>(jobs[j].tile);
        LogCapture capture;
        rcContext ctx(false);
        AreaPlan::TileBuild& t = plan.tiles[jobs[j].tile];
        t.ok = BuildTile(ctx, plan.g, plan.cfg, *plan.area, i % plan.tilesX, i / plan.tilesX, t.data, t.size, t.polys);
        t.lines = capture.Take();
    });
    bool ok = true;
    for (size_t a = 0; a < plans.size(); ++a) {
        // Join has already freed the failing area's tiles; the areas after it never reach Join, so
        // theirs are freed here.
        if (!ok) {
            for (AreaPlan::TileBuild& t : plans[a].tiles)
                if (t.data) dtFree(t.data);
            continue;
        }
        ok = Join(plans[a], out[a]);
    }
    if (!ok) {
        // Areas joined before the failure are dropped as well, so the caller gets all meshes or
        // none.
        out.clear();
        out.resize(areas.size());
    }
    return ok;
}

} // namespace engine::nav
