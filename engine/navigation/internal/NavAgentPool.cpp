/*
 * Moves agents over the area meshes: a slot keeps an agent's lasting state, and one Detour crowd
 * per built area steers it. A slot's crowdIndex names its crowd agent and slotOf leads back; Place
 * sets both links, Detach cuts them. Update writes the slots' settings into the crowds, steps
 * them, then copies position and velocity back. Agents can be placed only after Bind, and Unbind
 * must come before the meshes go, since the crowds keep raw pointers to them.
 */
#include "navigation/internal/NavAgentPool.h"

#include <algorithm>
#include <cmath>

#include <DetourPathQueue.h>

#include "core/Log.h"
#include "navigation/internal/NavAreaMesh.h"

namespace engine::nav {
namespace {

constexpr float kPi = 3.14159265358979f;
// Sizes the crowd's neighbour grid and placement box; agents of any radius up to it are handled well.
constexpr float kMaxAgentRadius = 2.f;

Vec3 ToVec(const float* p) { return {p[0], p[1], p[2]}; }

// The crowd's sampling settings for Low and Medium, in its parameter slots 1 and 2; High uses slot
// 0, which the crowd fills with its own defaults.
void SetSamplingLevels(dtCrowd& crowd) {
    // Must run after the crowd's init, which fills slot 0. Starting from a copy keeps its weights
    // and time horizon, so only the sampling pattern changes.
    dtObstacleAvoidanceParams p = *crowd.getObstacleAvoidanceParams(0);
    p.adaptiveDivs = 5;
    p.adaptiveRings = 2;
    p.adaptiveDepth = 1;
    crowd.setObstacleAvoidanceParams(1, &p);
    p.adaptiveDepth = 2;
    crowd.setObstacleAvoidanceParams(2, &p);
}

// Steering flags, sampling slot and neighbour reach of an agent's avoidance level. An agent that
// avoids nothing looks for no neighbours at all, so the crowd neither steers nor pushes it.
void ApplyAvoidance(const AgentParams& a, dtCrowdAgentParams& p) {
    constexpr unsigned char kPathFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    const bool avoids = a.avoidance != NavAvoidance::None;
    p.updateFlags = avoids ? kPathFlags | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION : kPathFlags;
    p.obstacleAvoidanceType = a.avoidance == NavAvoidance::Low ? 1 : a.avoidance == NavAvoidance::Medium ? 2 : 0;
    p.separationWeight = 2.f;
    p.collisionQueryRange = avoids ? a.radius * 12.f : 0.f;
}

// Distance along the corners the crowd looks ahead to; exact when the last of them is the path's end.
float CornerDistance(const dtCrowdAgent& ag, bool& exact) {
    // The crowd holds only the next few corners, so the sum may cover just the start of a long
    // path. An empty list counts as exact with distance 0: corners almost touching the agent are
    // pruned, so none remain on arrival.
    exact = ag.ncorners == 0 || (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END) != 0;
    float d = 0.f;
    Vec3 prev = ToVec(ag.npos);
    for (int i = 0; i < ag.ncorners; ++i) {
        const Vec3 c = ToVec(&ag.cornerVerts[i * 3]);
        d += glm::distance(prev, c);
        prev = c;
    }
    return d;
}

// Turns the facing about the vertical axis by at most degreesPerSecond * dt. Yaw runs from +Z
// toward +X, hence x first in atan2. Below 1 mm/s there is no usable direction and the facing
// stays.
Vec3 TurnToward(Vec3 facing, Vec3 velocity, float degreesPerSecond, float dt) {
    const Vec3 flat{velocity.x, 0.f, velocity.z};
    if (glm::dot(flat, flat) < 1e-6f) return facing;
    const float current = std::atan2(facing.x, facing.z);
    const float wanted = std::atan2(flat.x, flat.z);
    // Wraps the difference to at most half a turn, so the agent turns the short way: from 170 to
    // -170 degrees the raw -340 becomes +20.
    float delta = std::remainder(wanted - current, 2.f * kPi);
    const float step = glm::radians(degreesPerSecond) * dt;
    delta = std::clamp(delta, -step, step);
    const float yaw = current + delta;
    return {std::sin(yaw), 0.f, std::cos(yaw)};
}

} // namespace

NavAgentPool::NavAgentPool(int capacityPerArea, Vec3 snapHalfExtents)
    : capacity_(capacityPerArea), snap_(snapHalfExtents) {}

NavAgentPool::~NavAgentPool() = default;

// Position and requested destination stay in the slots, which lets Place restore the agents later.
// The indices must be cleared with the crowds, because CrowdAgent takes a non-negative crowdIndex
// as proof that the crowd exists.
void NavAgentPool::Unbind() {
    for (AgentSlot& s : slots_) {
        s.crowdIndex = -1;
        s.hasPath = false;
        s.status = PathStatus::Invalid;
        s.velocity = s.desiredVelocity = Vec3{0.f};
    }
    crowds_.clear();
}

void NavAgentPool::Bind(const std::vector<NavAreaMesh*>& meshes) {
    Unbind();
    crowds_.resize(meshes.size());
    for (size_t a = 0; a < meshes.size(); ++a) {
        if (!meshes[a]) continue;
        AreaCrowd& ac = crowds_[a];
        ac.mesh = meshes[a];
        ac.crowd.reset(dtAllocCrowd());
        if (!ac.crowd || !ac.crowd->init(capacity_, kMaxAgentRadius, ac.mesh->mesh())) {
            Log::ErrorF("navigation area {}: could not set up its agents", a);
            ac.crowd.reset();
            continue;
        }
        // Filter 0 is the one the agents use, since Place zeroes their parameters and with them
        // the filter index.
        ac.crowd->getEditableFilter(0)->setIncludeFlags(kWalkableFlag);
        SetSamplingLevels(*ac.crowd);
        ac.slotOf.assign(static_cast<size_t>(capacity_), -1);
    }
    // Goes by slot index, so when an area has more agents than capacity, lower slots get the room
    // first.
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].alive) Place(static_cast<int>(i));
}

void NavAgentPool::TrimAreas(int areaCount) {
    for (AgentSlot& s : slots_)
        if (s.alive && s.area >= areaCount) Remove({static_cast<uint32_t>(&s - slots_.data()), s.generation});
}

AgentId NavAgentPool::Add(int area, Vec3 position, const AgentParams& params) {
    int index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<int>(slots_.size());
        slots_.emplace_back();
        // Room for every slot's return, so that removing an agent mid-fight allocates nothing.
        free_.reserve(slots_.capacity());
    }
    AgentSlot& s = slots_[index];
    // The generation must survive the reset; starting again at 1 could make an old handle match
    // the new agent.
    const uint32_t generation = s.generation;
    s = AgentSlot{};
    s.generation = generation;
    s.alive = true;
    s.area = area;
    s.params = params;
    s.position = position;
    ++count_;
    Place(index);
    return {static_cast<uint32_t>(index), generation};
}

// Raising the generation makes all copies of the handle stale: once the slot goes from 1 to 2, a
// handle with generation 1 fails in Find, and a second Remove returns false.
bool NavAgentPool::Remove(AgentId id) {
    AgentSlot* s = Find(id);
    if (!s) return false;
    Detach(*s);
    s->alive = false;
    // Never hand out generation 0: it is the empty handle.
    if (++s->generation == 0) s->generation = 1;
    free_.push_back(static_cast<int>(id.index));
    --count_;
    return true;
}

void NavAgentPool::RemoveAll() {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].alive) Remove({static_cast<uint32_t>(i), slots_[i].generation});
}

// The pointer holds only until an Add grows slots_ and moves them.
AgentSlot* NavAgentPool::Find(AgentId id) {
    if (id.IsEmpty() || id.index >= slots_.size()) return nullptr;
    AgentSlot& s = slots_[id.index];
    return s.alive && s.generation == id.generation ? &s : nullptr;
}

const AgentSlot* NavAgentPool::Find(AgentId id) const { return const_cast<NavAgentPool*>(this)->Find(id); }

const dtCrowdAgent* NavAgentPool::CrowdAgent(const AgentSlot& s) const {
    if (s.crowdIndex < 0) return nullptr;
    return crowds_[static_cast<size_t>(s.area)].crowd->getAgent(s.crowdIndex);
}

dtCrowdAgent* NavAgentPool::EditableCrowdAgent(const AgentSlot& s) {
    if (s.crowdIndex < 0) return nullptr;
    return crowds_[static_cast<size_t>(s.area)].crowd->getEditableAgent(s.crowdIndex);
}

// Tries to put a waiting agent into its area's crowd; each early return leaves it waiting with
// crowdIndex -1. The slot must not be in a crowd already, or it would own two crowd agents: Bind
// unbinds first, Warp detaches first, Add uses a fresh slot.
void NavAgentPool::Place(int slotIndex) {
    AgentSlot& s = slots_[static_cast<size_t>(slotIndex)];
    if (s.area < 0 || static_cast<size_t>(s.area) >= crowds_.size()) return;
    AreaCrowd& ac = crowds_[static_cast<size_t>(s.area)];
    if (!ac.crowd) return;
    Vec3 onMesh;
    if (!ac.mesh->Nearest(s.position, snap_, onMesh)) return;
    dtCrowdAgentParams p{};
    ApplyAvoidance(s.params, p);
    p.radius = s.params.radius;
    p.height = s.params.height;
    p.maxAcceleration = s.params.acceleration;
    p.maxSpeed = s.params.speed;
    p.pathOptimizationRange = s.params.radius * 30.f;
    const int index = ac.crowd->addAgent(Ptr(onMesh), &p);
    if (index < 0) {
        Log::WarningF("navigation area {}: no room for another agent (capacity {}); it waits off the mesh", s.area,
                      capacity_);
        return;
    }
    // Both links must be set before SetDestination, which would otherwise take the agent for
    // unplaced and only store the request.
    ac.slotOf[static_cast<size_t>(index)] = slotIndex;
    s.crowdIndex = index;
    s.position = onMesh;
    if (s.wantsDestination) SetDestination(s, s.requested);
}

void NavAgentPool::Detach(AgentSlot& s) {
    if (s.crowdIndex < 0) return;
    AreaCrowd& ac = crowds_[static_cast<size_t>(s.area)];
    ac.crowd->removeAgent(s.crowdIndex);
    ac.slotOf[static_cast<size_t>(s.crowdIndex)] = -1;
    s.crowdIndex = -1;
}

// Snaps the destination, searches from the agent's current polygon, then writes the result into
// the crowd agent by hand. For a placed agent nothing changes before the corridor reset, so a
// failure leaves the old path and request in force.
bool NavAgentPool::SetDestination(AgentSlot& s, Vec3 destination) {
    dtCrowdAgent* ag = EditableCrowdAgent(s);
    if (!ag) {
        // Planned once the agent is placed on a mesh.
        s.wantsDestination = true;
        s.requested = destination;
        return false;
    }
    const NavAreaMesh& mesh = *crowds_[static_cast<size_t>(s.area)].mesh;
    Vec3 end;
    const dtPolyRef endRef = mesh.Nearest(destination, snap_, end);
    if (!endRef) return false;
    dtPolyRef startRef = ag->corridor.getFirstPoly();
    Vec3 start = ToVec(ag->npos);
    if (!startRef) startRef = mesh.Nearest(start, snap_, start);
    if (!startRef) return false;
    bool partial = false;
    Vec3 reached;
    const int count = mesh.FindCorridor(startRef, start, endRef, end, scratch_.data(),
                                        static_cast<int>(scratch_.size()), partial, reached);
    if (count == 0) return false;

    // The whole path is planned here rather than through the crowd's queue, so the agent has its
    // path the moment it is asked. The target is the reachable end, which keeps the crowd from
    // re-planning a partial path again and again.
    ag->corridor.reset(startRef, ag->npos);
    ag->corridor.setCorridor(Ptr(reached), scratch_.data(), count);
    ag->boundary.reset();
    ag->partial = partial;
    // Marks the target as already planned, so the crowd follows the corridor without queueing a
    // request. targetRef has to be the polygon holding targetPos, here the corridor's last.
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    ag->targetRef = scratch_[static_cast<size_t>(count - 1)];
    ag->targetPos[0] = reached.x;
    ag->targetPos[1] = reached.y;
    ag->targetPos[2] = reached.z;
    ag->targetPathqRef = DT_PATHQ_INVALID;
    ag->targetReplan = false;
    ag->targetReplanTime = 0.f;
    // Fills the corners now because PushParams reads them before the next crowd step; an empty
    // list would count as arrived and set the speed to 0.
    ag->ncorners = ag->corridor.findCorners(ag->cornerVerts, ag->cornerFlags, ag->cornerPolys,
                                            DT_CROWDAGENT_MAX_CORNERS, mesh.query(), &mesh.filter());
    s.wantsDestination = true;
    // Keeps the point as asked, not the reachable end, so a new mesh may lead closer to it.
    s.requested = destination;
    s.hasPath = true;
    s.status = partial ? PathStatus::Partial : PathStatus::Complete;
    s.destination = reached;
    return true;
}

// Also cancels a destination still waiting for a mesh. The corridor shrinks to the agent's current
// polygon, which keeps its place on the mesh while the crowd, now without a target, slows it down.
void NavAgentPool::ResetPath(AgentSlot& s) {
    s.wantsDestination = false;
    s.hasPath = false;
    s.status = PathStatus::Invalid;
    if (dtCrowdAgent* ag = EditableCrowdAgent(s)) {
        crowds_[static_cast<size_t>(s.area)].crowd->resetMoveTarget(s.crowdIndex);
        ag->corridor.reset(ag->corridor.getFirstPoly(), ag->npos);
        ag->ncorners = 0;
    }
}

bool NavAgentPool::Warp(AgentSlot& s, Vec3 position) {
    const bool hasCrowd = s.area >= 0 && static_cast<size_t>(s.area) < crowds_.size() &&
                          crowds_[static_cast<size_t>(s.area)].crowd;
    if (hasCrowd) {
        Vec3 onMesh;
        if (!crowds_[static_cast<size_t>(s.area)].mesh->Nearest(position, snap_, onMesh)) return false;
    }
    Detach(s);
    s.position = position;
    s.velocity = s.desiredVelocity = Vec3{0.f};
    // Must be cleared before Place, which would otherwise plan the old destination from the new
    // position.
    s.wantsDestination = false;
    s.hasPath = false;
    s.status = PathStatus::Invalid;
    if (!hasCrowd) return false;
    Place(static_cast<int>(&s - slots_.data()));
    // False when the crowd is full: an agent that was already waiting frees no room by its Detach,
    // and now waits at the new position.
    return s.crowdIndex >= 0;
}

float NavAgentPool::RemainingDistance(const AgentSlot& s) const {
    const dtCrowdAgent* ag = CrowdAgent(s);
    if (!ag || !s.hasPath) return 0.f;
    bool exact = false;
    const float d = CornerDistance(*ag, exact);
    // When the known corners stop before the end, the whole corridor is straightened and measured
    // instead.
    if (exact) return d;
    const NavAreaMesh& mesh = *crowds_[static_cast<size_t>(s.area)].mesh;
    return mesh.StraightLength(ToVec(ag->npos), ToVec(ag->targetPos), ag->corridor.getPath(),
                               ag->corridor.getPathCount());
}

Vec3 NavAgentPool::SteeringTarget(const AgentSlot& s) const {
    const dtCrowdAgent* ag = CrowdAgent(s);
    if (!ag || !s.hasPath || ag->ncorners == 0) return s.position;
    return ToVec(ag->cornerVerts);
}

// Runs before the crowd step, so changes to a slot's params or stopped flag take effect in the
// next Update. Stopping only sets the top speed to 0, which leaves the path alone.
void NavAgentPool::PushParams(const AgentSlot& s, dtCrowdAgent& ag) const {
    float speed = s.stopped ? 0.f : s.params.speed;
    if (speed > 0.f && s.hasPath && ag.targetState == DT_CROWDAGENT_TARGET_VALID) {
        // Brake in time to come to rest at the stopping distance: the fastest speed from which the
        // agent's deceleration still stops it there.
        bool exact = false;
        const float d = CornerDistance(ag, exact);
        if (exact) {
            // Follows from v * v = 2 * a * d: with acceleration 8 and stopping distance 0.5, an
            // agent 1.5 m from the end has 1 m left and may go 4 m/s. Inside the stopping distance
            // the limit is 0.
            const float left = std::max(0.f, d - s.params.stoppingDistance);
            speed = std::min(speed, std::sqrt(2.f * s.params.acceleration * left));
        }
    }
    ag.params.radius = s.params.radius;
    ag.params.height = s.params.height;
    ag.params.maxAcceleration = s.params.acceleration;
    ag.params.maxSpeed = speed;
    ApplyAvoidance(s.params, ag.params);
    ag.params.pathOptimizationRange = s.params.radius * 30.f;
}

void NavAgentPool::ReadBack(AgentSlot& s, const dtCrowdAgent& ag, float dt) {
    s.position = ToVec(ag.npos);
    s.velocity = ToVec(ag.vel);
    s.desiredVelocity = ToVec(ag.dvel);
    s.facing = TurnToward(s.facing, s.velocity, s.params.angularSpeed, dt);
    // The crowd gave up on the target. wantsDestination stays set, so the next placement plans the
    // request again.
    if (s.hasPath && ag.targetState == DT_CROWDAGENT_TARGET_FAILED) {
        s.hasPath = false;
        s.status = PathStatus::Invalid;
    }
}

void NavAgentPool::Update(float dt) {
    // Written this way round to turn away NaN along with zero and negative steps.
    if (!(dt > 0.f)) return;
    for (AreaCrowd& ac : crowds_) {
        if (!ac.crowd) continue;
        // The crowd's agents lie far apart in memory: only the ones holding a slot are looked at.
        const int n = ac.crowd->getAgentCount();
        for (int i = 0; i < n; ++i) {
            const int slot = ac.slotOf[static_cast<size_t>(i)];
            if (slot < 0) continue;
            dtCrowdAgent* ag = ac.crowd->getEditableAgent(i);
            if (ag->active) PushParams(slots_[static_cast<size_t>(slot)], *ag);
        }
        // All settings must be in before this call, since agents avoid each other within the one
        // step.
        ac.crowd->update(dt, nullptr);
        for (int i = 0; i < n; ++i) {
            const int slot = ac.slotOf[static_cast<size_t>(i)];
            if (slot < 0) continue;
            const dtCrowdAgent* ag = ac.crowd->getAgent(i);
            if (ag->active) ReadBack(slots_[static_cast<size_t>(slot)], *ag, dt);
        }
    }
}

} // namespace engine::nav
