/*
 * Runs the benchmark workloads directly on Bullet and Recast/Detour, giving figures to compare the
 * engine's layers with. RawPhysicsStep builds a collision world, then times moving capsules,
 * trigger tests, rays and sphere overlaps. RawNavBuild times BuildMeshData plus the mesh setup,
 * while RawAgents uses the same builder untimed and measures a crowd walking on the result. The
 * checksums are added to, not reset, so the caller sets their starting value.
 */
#include "RawBaselines.h"

#include <cmath>
#include <cstring>
#include <memory>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <btBulletCollisionCommon.h>

namespace bench {

using engine::Vec3;

// The stored position is the centre of a circle of radius 2, and the capsule moves 0.02 radians
// along it per step. Adding i shifts the phase so the capsules do not move in unison: capsule 0 at
// step 0 stands at its base plus (2, 0, 0).
Vec3 PhysicsWorkload::CapsuleAt(int i, int s) const {
    const Vec3 base = capsules[size_t(i)];
    const float t = float(s) * 0.02f + float(i);
    return base + Vec3(2.f * std::cos(t), 0, 2.f * std::sin(t));
}

namespace {

btVector3 Bt(Vec3 v) { return {v.x, v.y, v.z}; }

// All hits along a ray into a fixed buffer, as a careful raw user would write it.
struct FixedAllHits : btCollisionWorld::RayResultCallback {
    int count = 0;
    int capacity = 16;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult&, bool) override {
        // Only the number of hits is kept, and it stops at capacity: a ray crossing 20 shapes
        // reports 16.
        if (count < capacity) ++count;
        // Returning the full fraction leaves the ray unshortened, so shapes behind the first hit
        // are still reported.
        return btScalar(1); // keep collecting
    }
};

struct Counting : btCollisionWorld::ContactResultCallback {
    int count = 0;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // A positive distance is a gap between the shapes, so a point at 0.01 is ignored and one
        // at -0.05 counts.
        if (cp.getDistance() <= 0) ++count;
        return 0;
    }
};


} // namespace

// The solo-mesh pipeline for one area with the scenario's settings.
unsigned char* BuildMeshData(const engine::NavBuildInput& in, float radius, float height, float climb, int& size) {
    std::vector<float> verts;
    std::vector<int> tris(in.indices.begin(), in.indices.end());
    for (const Vec3& v : in.vertices) verts.insert(verts.end(), {v.x, v.y, v.z});
    // Counted before any box is appended, so it covers the input's own triangles only.
    const int walkable = int(tris.size() / 3);
    std::vector<unsigned char> areas(size_t(walkable), 0);
    rcContext ctx(false);
    // Slope is judged for the input triangles alone. Box faces are appended later with a null
    // area, so a flat box top never becomes walkable ground.
    rcMarkWalkableTriangles(&ctx, 45.f, verts.data(), int(in.vertices.size()), tris.data(), walkable, areas.data());
    // Two triangles per box side, as indices into the corners. The corners of a side share one
    // index bit (2, 3, 6 and 7 all have bit 1 set), so this table depends on the order in which
    // Corners fills its array.
    static const int faces[12][3] = {{2, 6, 7}, {2, 7, 3}, {0, 1, 5}, {0, 5, 4}, {1, 3, 7}, {1, 7, 5},
                                     {0, 4, 6}, {0, 6, 2}, {4, 5, 7}, {4, 7, 6}, {0, 2, 3}, {0, 3, 1}};
    for (const engine::NavBoxObstacle& b : in.obstacles) {
        Vec3 c[8];
        b.Corners(c);
        // Taken before the eight corners are added: with 4 vertices present, base is 4 and corner
        // 7 becomes index 11.
        const int base = int(verts.size() / 3);
        for (const Vec3& v : c) verts.insert(verts.end(), {v.x, v.y, v.z});
        for (const auto& f : faces) {
            for (int k : f) tris.push_back(base + k);
            areas.push_back(RC_NULL_AREA);
        }
    }
    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = in.settings.cellSize;
    cfg.ch = in.settings.cellHeight;
    cfg.walkableSlopeAngle = 45.f;
    // Converts world units to cells, rounding against the agent: height and radius up, climb down.
    // With cells of 0.3 by 0.2, height 2 gives 10, climb 0.9 gives 4 and radius 0.5 gives 2.
    cfg.walkableHeight = int(std::ceil(height / cfg.ch));
    cfg.walkableClimb = int(std::floor(climb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(radius / cfg.cs));
    cfg.maxEdgeLen = int(in.settings.edgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = in.settings.edgeMaxError;
    // The setting is a side length while Recast expects an area in cells, so 8 becomes 64.
    cfg.minRegionArea = in.settings.regionMinSize * in.settings.regionMinSize;
    cfg.mergeRegionArea = in.settings.regionMergeSize * in.settings.regionMergeSize;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * in.settings.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * in.settings.detailSampleMaxError;
    // The bounds are taken after the box corners were added, so obstacles reaching past the floor
    // still fit in the grid.
    rcCalcBounds(verts.data(), int(verts.size() / 3), cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcHeightfield* hf = rcAllocHeightfield();
    rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
    rcRasterizeTriangles(&ctx, verts.data(), int(verts.size() / 3), tris.data(), areas.data(), int(areas.size()), *hf,
                         cfg.walkableClimb);
    // The filters change which spans are walkable, so they have to run before the compact
    // heightfield is built from those spans.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf);
    // Shrinks the walkable area by the agent's radius, letting a path follow its edge without the
    // body entering a wall. It comes before the distance field, which the region step needs and
    // which must describe the shrunken area.
    rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
    rcBuildDistanceField(&ctx, *chf);
    rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
    rcContourSet* cset = rcAllocContourSet();
    rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset);
    rcPolyMesh* pm = rcAllocPolyMesh();
    rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pm);
    rcPolyMeshDetail* dm = rcAllocPolyMeshDetail();
    rcBuildPolyMeshDetail(&ctx, *pm, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dm);
    // Detour's default filter rejects polygons with no flag set, so each one needs a nonzero value
    // to be found or crossed.
    for (int i = 0; i < pm->npolys; ++i) pm->flags[i] = 1;

    dtNavMeshCreateParams p;
    std::memset(&p, 0, sizeof(p));
    p.verts = pm->verts;
    p.vertCount = pm->nverts;
    p.polys = pm->polys;
    p.polyAreas = pm->areas;
    p.polyFlags = pm->flags;
    p.polyCount = pm->npolys;
    p.nvp = pm->nvp;
    p.detailMeshes = dm->meshes;
    p.detailVerts = dm->verts;
    p.detailVertsCount = dm->nverts;
    p.detailTris = dm->tris;
    p.detailTriCount = dm->ntris;
    // These three are in world units, unlike the cell counts in cfg.
    p.walkableHeight = height;
    p.walkableRadius = radius;
    p.walkableClimb = climb;
    rcVcopy(p.bmin, pm->bmin);
    rcVcopy(p.bmax, pm->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    size = 0;
    // The data is written to a buffer of its own, so the Recast structures can be freed next. If
    // creation fails, the caller gets null and size 0.
    dtCreateNavMeshData(&p, &data, &size);
    rcFreeHeightField(hf);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pm);
    rcFreePolyMeshDetail(dm);
    return data;
}

double RawPhysicsStep(const PhysicsWorkload& w, long& checksum) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    // Takes ownership of the shape and returns a borrowed pointer. Shapes are declared before
    // objects, so they are destroyed after the objects that use them.
    auto add = [&](btCollisionShape* shape, Vec3 at) {
        shapes.emplace_back(shape);
        auto* o = new btCollisionObject();
        o->setCollisionShape(shape);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(at)));
        objects.emplace_back(o);
        world.addCollisionObject(o);
        return o;
    };
    for (const RoomBox& b : w.statics) add(new btBoxShape(Bt(b.half)), b.center);
    std::vector<btCollisionObject*> capsules;
    // Bullet's capsule height excludes the caps, so the total is 1.0 + 2 * 0.4 = 1.8.
    for (size_t i = 0; i < w.capsules.size(); ++i) capsules.push_back(add(new btCapsuleShape(0.4f, 1.0f), w.capsules[i]));
    std::vector<btCollisionObject*> triggers;
    for (const RoomBox& b : w.triggers) {
        btCollisionObject* o = add(new btBoxShape(Bt(b.half)), b.center);
        o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        triggers.push_back(o);
    }
    btSphereShape probeShape(2.f);
    // The probe is never added to the world, so rays and trigger tests do not meet it.
    btCollisionObject probe;
    probe.setCollisionShape(&probeShape);

    const double start = NowMicros();
    for (int s = 0; s < w.steps; ++s) {
        for (size_t i = 0; i < capsules.size(); ++i)
            capsules[i]->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(w.CapsuleAt(int(i), s))));
        // Moving an object does not update its broadphase bounds; without this call the queries
        // below would work with the previous step's boxes.
        world.updateAabbs();
        for (btCollisionObject* t : triggers) {
            Counting c;
            world.contactTest(t, c);
            // Adds at most 1 per trigger however many points touch, and an overlap with a static
            // box counts as well.
            checksum += c.count > 0;
        }
        for (size_t r = 0; r < w.rayFrom.size(); ++r) {
            FixedAllHits hits;
            // The ray is 40 long only if rayDir has unit length.
            world.rayTest(Bt(w.rayFrom[r]), Bt(w.rayFrom[r] + w.rayDir[r] * 40.f), hits);
            checksum += hits.count;
        }
        for (const Vec3& c : w.spheres) {
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(c)));
            Counting count;
            world.contactTest(&probe, count);
            checksum += count.count > 0;
        }
    }
    const double us = (NowMicros() - start) / double(w.steps);
    // The objects are destroyed before the world, which must no longer refer to them by then.
    for (auto& o : objects) world.removeCollisionObject(o.get());
    return us;
}

double RawNavBuild(const engine::NavBuildInput& input, float radius, float height, float climb) {
    const double start = NowMicros();
    int size = 0;
    unsigned char* data = BuildMeshData(input, radius, height, climb, size);
    dtNavMesh* mesh = dtAllocNavMesh();
    // The flag passes ownership of data to the mesh, so dtFreeNavMesh releases it and a separate
    // dtFree would free it twice.
    mesh->init(data, size, DT_TILE_FREE_DATA);
    const double ms = (NowMicros() - start) / 1000.0;
    dtFreeNavMesh(mesh);
    return ms;
}

double RawAgents(const engine::NavBuildInput& input, int agents, long& checksum) {
    int size = 0;
    unsigned char* data = BuildMeshData(input, 0.5f, 2.f, 0.9f, size);
    dtNavMesh* mesh = dtAllocNavMesh();
    mesh->init(data, size, DT_TILE_FREE_DATA);
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    query->init(mesh, 2048);
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(agents, 0.5f, mesh);
    dtQueryFilter filter;
    const float ext[3] = {2, 3, 2};
    dtCrowdAgentParams ap;
    std::memset(&ap, 0, sizeof(ap));
    ap.radius = 0.5f;
    ap.height = 2.f;
    ap.maxAcceleration = 8.f;
    ap.maxSpeed = 3.5f;
    ap.collisionQueryRange = ap.radius * 12.f;
    ap.pathOptimizationRange = ap.radius * 30.f;
    // The same steering as the engine's agents, local avoidance included: the same work.
    ap.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                     DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    ap.separationWeight = 2.f;
    for (int i = 0; i < agents; ++i) {
        // Spreads the agents evenly on a circle of radius 16: four agents start a quarter turn
        // apart.
        const float a = 6.2831853f * float(i) / float(agents);
        const float pos[3] = {16.f * std::cos(a), 0, 16.f * std::sin(a)};
        crowd->addAgent(pos, &ap);
    }
    const int frames = 3600;
    const double start = NowMicros();
    for (int f = 0; f < frames; ++f) {
        for (int i = 0; i < agents; ++i) {
            // Each agent gets a new target every 30 frames, and the remainder staggers them:
            // agents 1 and 31 act on frames 1, 31, 61. Over 3600 frames that makes 120 requests
            // per agent.
            if (f % 30 != i % 30) continue;
            const float t = float(f) / 60.f + float(i);
            const float target[3] = {12.f * std::cos(t * 0.7f), 0, 12.f * std::sin(t * 1.3f)};
            dtPolyRef ref = 0;
            float nearest[3];
            query->findNearestPoly(target, ext, &filter, &ref, nearest);
            // With no polygon within reach, ref stays 0 and the agent keeps its earlier target,
            // but the checksum still counts the attempt.
            if (ref) crowd->requestMoveTarget(i, ref, nearest);
            ++checksum;
        }
        crowd->update(1.f / 60.f, nullptr);
    }
    const double us = (NowMicros() - start) / double(frames);
    // The crowd and the query refer to the mesh, so they are freed before it.
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    return us;
}

} // namespace bench
