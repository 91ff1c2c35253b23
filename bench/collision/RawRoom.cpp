/*
 * Runs the room's frame straight on Bullet's collision world and Detour, with no engine layer
 * between. The constructor turns the room's boxes into static objects, builds the navigation mesh
 * and puts the agents on a ring; ok() must be true before Frame is called, because Frame uses the
 * query object without testing it. Each frame moves the player, then the agents, then casts sight
 * rays and bullet rays. Agents are steered by dtCrowd when avoidance was asked for, and otherwise
 * walk a straight path over the surface. Both branches leave their result in Agent::pos and in the
 * collision bodies, which the rays then read, so movement has to come first.
 */
#include "RawRoom.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathQueue.h>
#include <btBulletCollisionCommon.h>

#include "RawBaselines.h"

namespace bench {

namespace {

constexpr float kDt = 1.f / 60.f;
constexpr float kSpeed = 3.5f;
constexpr float kEye = 1.2f;
// Bodies are positioned by their feet while Bullet places a capsule by its centre. The cylinder
// part of 1.0 plus two caps of 0.4 gives 1.8, and half of that is 0.9.
constexpr float kBodyUp = 0.9f;
constexpr int kMaxPathPolys = 256;
constexpr int kMaxCorners = 32;
constexpr float kTau = 2.f * std::numbers::pi_v<float>;

// Keeps one object out of a closest-hit ray. The sight rays start on the axis of the agent's own
// capsule, so that body is turned away by its broadphase proxy before its shape is tested.
struct ClosestNotMe : btCollisionWorld::ClosestRayResultCallback {
    const btCollisionObject* me;
    ClosestNotMe(const btVector3& a, const btVector3& b, const btCollisionObject* m)
        : ClosestRayResultCallback(a, b), me(m) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return p->m_clientObject != me && ClosestRayResultCallback::needsCollision(p);
    }
};

struct AllHitsNotMe : btCollisionWorld::AllHitsRayResultCallback {
    const btCollisionObject* me;
    AllHitsNotMe(const btVector3& a, const btVector3& b, const btCollisionObject* m)
        : AllHitsRayResultCallback(a, b), me(m) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return p->m_clientObject != me && AllHitsRayResultCallback::needsCollision(p);
    }
};

void Copy(float* to, const float* from) { std::memcpy(to, from, 3 * sizeof(float)); }

} // namespace

// Member order matters: the dispatcher and the world keep pointers to what is declared before
// them. The objects come after the world and so are destroyed before it, which is why ~Impl takes
// them out of the world first.
struct RawRoom::Impl {
    // pos is the point at the feet and ref the polygon under it. corners, ncorners and idx serve
    // the branch without a crowd; the crowd keeps its own corners.
    struct Agent {
        btCollisionObject* body = nullptr;
        dtPolyRef ref = 0;
        float pos[3]{};
        float corners[kMaxCorners * 3]{};
        // Offset from the player's ground point, so agents head for places on a ring around the
        // player and not all for one spot.
        float slot[3]{};
        // idx is the next corner to walk to; phase is the value of frame % 30 on which the agent
        // plans again.
        int ncorners = 0, idx = 0, phase = 0;
    };

    int bullets;
    btDefaultCollisionConfiguration conf;
    btCollisionDispatcher disp{&conf};
    btDbvtBroadphase bp;
    btCollisionWorld world{&disp, &bp, &conf};
    // Held by pointer because Bullet keeps the shape's address, which must not change when the
    // vector grows.
    std::vector<std::unique_ptr<btBoxShape>> boxShapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    // The engine's bodies: capsules of radius 0.4 and height 1.8.
    btCapsuleShape bodyShape{0.4f, 1.0f};
    dtNavMesh* nav = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    dtQueryFilter filter;
    const float ext[3] = {2.f, 4.f, 2.f};
    btCollisionObject* player = nullptr;
    std::vector<Agent> agents;
    // Scratch for one path at a time: each findPath overwrites it, so a result must be used before
    // the next agent plans.
    dtPolyRef polys[kMaxPathPolys]{};
    dtPolyRef visited[16]{};
    std::vector<std::pair<btScalar, const btCollisionObject*>> hits;

    btCollisionObject* Add(btCollisionShape* shape, const btTransform& at, bool isStatic) {
        objects.push_back(std::make_unique<btCollisionObject>());
        btCollisionObject* o = objects.back().get();
        o->setCollisionShape(shape);
        o->setWorldTransform(at);
        if (isStatic) {
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            // Static boxes leave their own group out of the mask, so floor and walls form no pairs
            // with each other. The default group, which Bullet's ray callbacks use, stays in the
            // mask and rays still hit them.
            world.addCollisionObject(o, btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        } else {
            o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
            world.addCollisionObject(o);
        }
        return o;
    }
    void Place(btCollisionObject* o, const float* p) {
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p[0], p[1] + kBodyUp, p[2])));
        // No collision step runs here to refresh the bounds. Without this call the broadphase
        // would keep the old box and rays could miss the moved body.
        world.updateSingleAabb(o);
    }

    ~Impl() {
        for (auto& o : objects) world.removeCollisionObject(o.get());
        if (crowd) dtFreeCrowd(crowd);
        if (query) dtFreeNavMeshQuery(query);
        if (nav) dtFreeNavMesh(nav);
    }
};

RawRoom::RawRoom(const BenchRoom& room, int agentCount, int bullets, engine::NavAvoidance avoidance)
    : impl_(std::make_unique<Impl>()) {
    Impl& w = *impl_;
    w.bullets = bullets;
    auto box = [&](engine::Vec3 c, engine::Vec3 h) {
        w.boxShapes.push_back(std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z)));
        w.Add(w.boxShapes.back().get(), btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)), true);
    };
    // The centre at -0.5 with a half height of 0.5 puts the top of the floor at y = 0.
    box({0, -0.5f, 0}, {20, 0.5f, 20});
    for (const RoomBox& b : room.walls) box(b.center, b.half);
    for (const RoomBox& b : room.obstacles) box(b.center, b.half);

    int size = 0;
    // The same 0.5, 2 and 0.9 that OursRoom gives its area as radius, height and climb; change
    // both together. Returning early from here leaves query null, which ok() reports.
    unsigned char* data = BuildMeshData(room.NavInput(), 0.5f, 2.f, 0.9f, size);
    if (!data) return;
    w.nav = dtAllocNavMesh();
    // DT_TILE_FREE_DATA hands the buffer to the mesh, which frees it along with the tile.
    if (dtStatusFailed(w.nav->init(data, size, DT_TILE_FREE_DATA))) return;
    w.query = dtAllocNavMeshQuery();
    w.query->init(w.nav, 2048);

    w.player = w.Add(&w.bodyShape, btTransform::getIdentity(), false);
    w.agents.resize(size_t(agentCount));
    // For agent 5 of 20 the angle is a quarter turn: it starts near (0, 0, 16), has its slot at
    // (0, 0, 6) and plans on frames 5, 35, 65 and so on.
    for (int i = 0; i < agentCount; ++i) {
        const float a = kTau * float(i) / float(agentCount);
        const float want[3] = {16.f * std::cos(a), 0.f, 16.f * std::sin(a)};
        Impl::Agent& ag = w.agents[size_t(i)];
        w.query->findNearestPoly(want, w.ext, &w.filter, &ag.ref, ag.pos);
        ag.phase = i % 30;
        ag.slot[0] = 6.f * std::cos(a);
        ag.slot[2] = 6.f * std::sin(a);
        ag.body = w.Add(&w.bodyShape, btTransform::getIdentity(), false);
        w.Place(ag.body, ag.pos);
    }
    if (avoidance != engine::NavAvoidance::None) {
        // Steering as the engine's agents do it, at the same level.
        w.crowd = dtAllocCrowd();
        w.crowd->init(128, 2.f, w.nav);
        w.crowd->getEditableFilter(0)->setIncludeFlags(1);
        // A copy, so profile 0 keeps Detour's defaults for the High level. Profiles 1 and 2 share
        // the divisions and rings set here and differ in depth.
        dtObstacleAvoidanceParams op = *w.crowd->getObstacleAvoidanceParams(0);
        op.adaptiveDivs = 5;
        op.adaptiveRings = 2;
        op.adaptiveDepth = 1;
        w.crowd->setObstacleAvoidanceParams(1, &op);
        op.adaptiveDepth = 2;
        w.crowd->setObstacleAvoidanceParams(2, &op);
        dtCrowdAgentParams p;
        // The struct has no constructor. Zeroing it also sets queryFilterType to 0, which picks
        // the filter edited above.
        std::memset(&p, 0, sizeof(p));
        p.radius = 0.4f;
        p.height = 1.8f;
        // Over one step this allows a change of about 16.7 units per second, so an agent reaches
        // 3.5 at once.
        p.maxAcceleration = 1000.f;
        p.maxSpeed = kSpeed;
        p.collisionQueryRange = p.radius * 12.f;
        p.pathOptimizationRange = p.radius * 30.f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                        DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        p.obstacleAvoidanceType = avoidance == engine::NavAvoidance::Low      ? 1
                                  : avoidance == engine::NavAvoidance::Medium ? 2
                                                                              : 0;
        p.separationWeight = 2.f;
        // A new crowd hands out its places in order, so Frame uses one index for both w.agents and
        // the crowd. That needs the agent count to stay within the 128 places given to init.
        for (Impl::Agent& ag : w.agents) w.crowd->addAgent(ag.pos, &p);
    }
    w.hits.reserve(64);
}

// Defined here because unique_ptr needs the complete Impl to destroy it.
RawRoom::~RawRoom() = default;

bool RawRoom::ok() const { return impl_->query != nullptr; }

void RawRoom::Frame(int frame, double& bulletUs) {
    Impl& w = *impl_;
    const float t = float(frame) * kDt;
    // A circle of radius 10 at 0.3 radians per second: one lap takes about 1257 frames.
    const float circle[3] = {10.f * std::cos(0.3f * t), 0.f, 10.f * std::sin(0.3f * t)};
    dtPolyRef tref = 0;
    float tgt[3];
    w.query->findNearestPoly(circle, w.ext, &w.filter, &tref, tgt);
    w.Place(w.player, tgt);

    if (w.crowd) {
        for (size_t i = 0; i < w.agents.size(); ++i) {
            Impl::Agent& a = w.agents[i];
            // Spreads the planning out: with 20 agents, one plans on each of 20 frames and none on
            // the next 10.
            if (frame % 30 != a.phase) continue;
            dtCrowdAgent* ag = w.crowd->getEditableAgent(int(i));
            const float wantGoal[3] = {tgt[0] + a.slot[0], tgt[1], tgt[2] + a.slot[2]};
            dtPolyRef gref = 0;
            float goal[3];
            w.query->findNearestPoly(wantGoal, w.ext, &w.filter, &gref, goal);
            ++paths;
            if (!gref) continue;
            // Planned at once into the corridor, as the engine's agents are.
            const dtPolyRef sref = ag->corridor.getFirstPoly();
            int npolys = 0;
            const dtStatus st = w.query->findPath(sref, gref, ag->npos, goal, &w.filter, w.polys, &npolys, 255);
            if (dtStatusFailed(st) || npolys == 0) continue;
            float epos[3];
            Copy(epos, goal);
            // A path that ends short of the goal's polygon aims at the nearest point of the last
            // polygon it reached.
            if (w.polys[npolys - 1] != gref) w.query->closestPointOnPoly(w.polys[npolys - 1], goal, epos, nullptr);
            // reset sets the corridor's start position and first polygon; setCorridor then
            // supplies the target and the path, and leaves the start alone.
            ag->corridor.reset(sref, ag->npos);
            ag->corridor.setCorridor(epos, w.polys, npolys);
            // Makes the next update gather the walls near the agent again.
            ag->boundary.reset();
            ag->partial = w.polys[npolys - 1] != gref;
            // Marks the target as already planned, with no request in the crowd's path queue, so
            // update follows this corridor.
            ag->targetState = DT_CROWDAGENT_TARGET_VALID;
            ag->targetRef = w.polys[npolys - 1];
            Copy(ag->targetPos, epos);
            ag->targetPathqRef = DT_PATHQ_INVALID;
            ag->targetReplan = false;
            ag->targetReplanTime = 0.f;
            ag->ncorners = ag->corridor.findCorners(ag->cornerVerts, ag->cornerFlags, ag->cornerPolys,
                                                    DT_CROWDAGENT_MAX_CORNERS, w.query, &w.filter);
        }
        w.crowd->update(kDt, nullptr);
        for (size_t i = 0; i < w.agents.size(); ++i) {
            Copy(w.agents[i].pos, w.crowd->getAgent(int(i))->npos);
            w.Place(w.agents[i].body, w.agents[i].pos);
        }
    } else {
        const float step = kSpeed * kDt;
        for (Impl::Agent& a : w.agents) {
            if (frame % 30 == a.phase && a.ref) {
                const float wantGoal[3] = {tgt[0] + a.slot[0], tgt[1], tgt[2] + a.slot[2]};
                dtPolyRef gref = 0;
                float goal[3];
                w.query->findNearestPoly(wantGoal, w.ext, &w.filter, &gref, goal);
                int npolys = 0;
                // Cleared first, so an agent whose search fails has no corner to walk to and
                // stands still until its next turn.
                a.ncorners = 0;
                if (gref) w.query->findPath(a.ref, gref, a.pos, goal, &w.filter, w.polys, &npolys, kMaxPathPolys);
                if (npolys > 0) {
                    float epos[3];
                    Copy(epos, goal);
                    if (w.polys[npolys - 1] != gref)
                        w.query->closestPointOnPoly(w.polys[npolys - 1], goal, epos, nullptr);
                    w.query->findStraightPath(a.pos, epos, w.polys, npolys, a.corners, nullptr, nullptr, &a.ncorners,
                                              kMaxCorners);
                }
                // Corner 0 is the path's own start.
                a.idx = 1;
                ++paths;
            }
            // Walks `step` along the corners, then moves on the surface to that point.
            float want[3];
            Copy(want, a.pos);
            float left = step;
            // A step is about 0.058. With a corner 0.02 away the agent takes it and spends the
            // other 0.038 towards the next one. A corner at distance zero goes through the first
            // branch, so left / l does not divide by zero.
            while (left > 0.f && a.idx < a.ncorners) {
                const float* c = &a.corners[a.idx * 3];
                const float d[3] = {c[0] - want[0], c[1] - want[1], c[2] - want[2]};
                const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                if (l <= left) {
                    Copy(want, c);
                    left -= l;
                    ++a.idx;
                } else {
                    for (int k = 0; k < 3; ++k) want[k] += d[k] * (left / l);
                    left = 0.f;
                }
            }
            float res[3];
            int nvis = 0;
            // Compared with DT_SUCCESS itself, so a result carrying a detail flag, such as a full
            // visited buffer, leaves the agent where it was.
            if (w.query->moveAlongSurface(a.ref, a.pos, want, &w.filter, res, w.visited, &nvis, 16) == DT_SUCCESS &&
                nvis > 0) {
                a.ref = w.visited[nvis - 1];
                float h;
                // moveAlongSurface does not fit the height to the polygon, so y is read from the
                // surface here.
                if (dtStatusSucceed(w.query->getPolyHeight(a.ref, res, &h))) res[1] = h;
                Copy(a.pos, res);
            }
            w.Place(a.body, a.pos);
        }
    }

    const btVector3 eye(tgt[0], tgt[1] + kEye, tgt[2]);
    for (Impl::Agent& a : w.agents) {
        const btVector3 from(a.pos[0], a.pos[1] + kEye, a.pos[2]);
        ClosestNotMe cb(from, eye, a.body);
        w.world.rayTest(from, eye, cb);
        // The eye lies inside the player's capsule, so the player is the first hit unless a box or
        // another agent stands between.
        if (cb.hasHit() && cb.m_collisionObject == w.player) ++clear;
    }
    const double start = NowMicros();
    for (int b = 0; b < w.bullets; ++b) {
        const float ang = float(frame) * 0.37f + float(b) * kTau / float(w.bullets);
        // 60 units is longer than the floor's diagonal of about 56.6, so a bullet crosses the
        // whole room from any point on it.
        const btVector3 to = eye + btVector3(std::cos(ang), 0.f, std::sin(ang)) * 60.f;
        AllHitsNotMe cb(eye, to, w.player);
        w.world.rayTest(eye, to, cb);
        w.hits.clear();
        for (int i = 0; i < cb.m_collisionObjects.size(); ++i)
            w.hits.emplace_back(cb.m_hitFractions[i], cb.m_collisionObjects[i]);
        // Bullet reports the hits unsorted. The nearest ten are put in order and counted, so 13
        // hits add 10; the engine side has a buffer of ten.
        const size_t n = std::min<size_t>(w.hits.size(), 10);
        std::partial_sort(w.hits.begin(), w.hits.begin() + long(n), w.hits.end(),
                          [](const auto& x, const auto& y) { return x.first < y.first; });
        bulletHits += long(n);
    }
    // The time covers copying and sorting the hits as well as the casts, but not the sight rays
    // above.
    bulletUs = NowMicros() - start;
}

} // namespace bench
