/*
 * Ties a scene object to an agent in its runtime's navigation world. Enabling looks up the
 * navigation system, registers there and adds the agent; disabling or destruction undoes both.
 * BeforeStep hands the current tunables to the world and AfterStep copies the resulting pose back
 * to the transform; both use system_ unchecked, so they may run only while it is set. The public
 * calls forward to the world through id_, and without a system they return neutral values or the
 * object's own pose.
 */
#include "navigation/NavAgent.h"

#include <bit>

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Transform.h"
#include "math/Rotation.h"
#include "navigation/NavigationSystem.h"

namespace engine {

NavAgent::~NavAgent() { Leave(); }

NavigationWorld* NavAgent::world() const { return system_ ? &system_->world() : nullptr; }

AgentParams NavAgent::Params() const {
    return {radius, height, speed, acceleration, angularSpeed, stoppingDistance, avoidance};
}

// The lowest set bit wins: mask 0b0110 gives area 1. An empty mask is caught first, since
// countr_zero would return 32 for it.
int NavAgent::WantedArea() const { return areaMask ? std::countr_zero(areaMask) : -1; }

void NavAgent::OnEnable() {
    system_ = NavigationSystem::For(&gameObject().runtime());
    if (!system_) {
        Log::WarningF("NavAgent on \"{}\": its runtime has no navigation system; it will not move",
                      gameObject().name());
        return;
    }
    system_->Register(*this);
    Join();
}

void NavAgent::OnDisable() { Leave(); }

void NavAgent::Join() {
    area_ = WantedArea();
    if (area_ < 0) {
        Log::ErrorF("NavAgent on \"{}\": areaMask is empty", gameObject().name());
        return;
    }
    NavigationWorld& w = system_->world();
    id_ = w.AddAgent(area_, transform().position(), Params());
    // Starts the agent from the object's own heading, so the first AfterStep does not turn it from
    // an unrelated one.
    w.SetFacing(id_, transform().forward());
}

// Can run twice, from OnDisable and then the destructor; the null system_ ends the second call.
// The agent must be removed while system_ and id_ are still set.
void NavAgent::Leave() {
    if (!system_) return;
    system_->world().RemoveAgent(id_);
    system_->Unregister(*this);
    system_ = nullptr;
    id_ = {};
    area_ = -1;
}

void NavAgent::BeforeStep() {
    NavigationWorld& w = system_->world();
    if (WantedArea() != area_) {
        // A new area means a different mesh: start over there from where the agent stands.
        const bool hadPath = w.HasPath(id_);
        // Read everything to carry over before RemoveAgent gives up the id. The mesh position is
        // preferred because the object may stand elsewhere when updatePosition is off.
        const Vec3 target = w.GetDestination(id_);
        const Vec3 at = w.IsOnMesh(id_) ? w.GetPosition(id_) : transform().position();
        const Vec3 face = w.GetFacing(id_);
        w.RemoveAgent(id_);
        id_ = {};
        area_ = WantedArea();
        if (area_ < 0) return;
        id_ = w.AddAgent(area_, at, Params());
        w.SetFacing(id_, face);
        if (hadPath) w.SetDestination(id_, target);
    }
    w.SetParams(id_, Params());
}

void NavAgent::AfterStep() {
    const NavigationWorld& w = system_->world();
    // Until the agent is on a mesh, the object keeps its own pose.
    if (!w.IsOnMesh(id_)) return;
    if (updatePosition) transform().SetPosition(w.GetPosition(id_));
    if (updateRotation) transform().SetRotation(Rotation::LookRotation(w.GetFacing(id_)));
}

bool NavAgent::SetDestination(Vec3 target) {
    return system_ && system_->world().SetDestination(id_, target);
}

void NavAgent::ResetPath() {
    if (system_) system_->world().ResetPath(id_);
}

bool NavAgent::Warp(Vec3 position) {
    if (!system_ || !system_->world().Warp(id_, position)) return false;
    // Reads the position back from the world rather than using the argument, so object and agent
    // agree at once, without waiting for AfterStep.
    if (updatePosition) transform().SetPosition(system_->world().GetPosition(id_));
    return true;
}

bool NavAgent::isStopped() const { return system_ && system_->world().IsStopped(id_); }

void NavAgent::SetStopped(bool stopped) {
    if (system_) system_->world().SetStopped(id_, stopped);
}

Vec3 NavAgent::destination() const { return system_ ? system_->world().GetDestination(id_) : Vec3{0.f}; }
bool NavAgent::hasPath() const { return system_ && system_->world().HasPath(id_); }
PathStatus NavAgent::pathStatus() const {
    return system_ ? system_->world().GetPathStatus(id_) : PathStatus::Invalid;
}
float NavAgent::remainingDistance() const { return system_ ? system_->world().GetRemainingDistance(id_) : 0.f; }
Vec3 NavAgent::nextPosition() const {
    return system_ && system_->world().IsOnMesh(id_) ? system_->world().GetPosition(id_) : transform().position();
}
Vec3 NavAgent::velocity() const { return system_ ? system_->world().GetVelocity(id_) : Vec3{0.f}; }
Vec3 NavAgent::desiredVelocity() const { return system_ ? system_->world().GetDesiredVelocity(id_) : Vec3{0.f}; }
Vec3 NavAgent::steeringTarget() const {
    return system_ ? system_->world().GetSteeringTarget(id_) : transform().position();
}
Vec3 NavAgent::facing() const { return system_ ? system_->world().GetFacing(id_) : transform().forward(); }
bool NavAgent::isOnNavMesh() const { return system_ && system_->world().IsOnMesh(id_); }

} // namespace engine
