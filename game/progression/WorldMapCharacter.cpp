/*
 * Walks the map character to a spot and then keeps it there. MoveToSpotViaNav starts a walk by
 * making arriveTime negative, and picks the navigation agent or a straight line (direct_);
 * MoveToSpotInstantly skips the walk. OnFrame advances or measures the walk, stamps arriveTime
 * when it is over, and from then on follows the spot and turns to its facing. spotAt_ has to be
 * set on arrival, or the first follow step would add a stale shift.
 */
#include "progression/WorldMapCharacter.h"

#include <cmath>

#include "animation/AnimationController.h"
#include "core/GameObject.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "math/MathUtil.h"
#include "math/Rotation.h"
#include "navigation/NavAgent.h"

void WorldMapCharacter::OnSingletonCreate() {
    if (engine::NavAgent* a = gameObject().GetComponent<engine::NavAgent>()) characterNav = engine::Handle<engine::NavAgent>(a);
}

void WorldMapCharacter::MoveToSpotViaNav(engine::GameObject* newSpot) {
    if (!newSpot) return;
    newTrans = engine::Handle<engine::GameObject>(newSpot);
    arriveTime = -1;
    engine::NavAgent* agent = characterNav.Get();
    // Falls back to the straight walk when there is no agent, when it is off the mesh or when it
    // refuses the destination.
    direct_ = !(agent && agent->isOnNavMesh() && agent->SetDestination(newSpot->transform().position()));
    if (engine::AnimationController* a = anim.Get()) a->SetFloat("Speed", kWalkAnimSpeed);
}

void WorldMapCharacter::MoveToSpotInstantly(engine::GameObject* newSpot) {
    if (!newSpot) return;
    newTrans = engine::Handle<engine::GameObject>(newSpot);
    const engine::Vec3 p = newSpot->transform().position();
    if (engine::NavAgent* agent = characterNav.Get(); agent && agent->isOnNavMesh()) agent->Warp(p);
    transform().SetPosition(p);
    transform().SetRotation(newSpot->transform().rotation());
    spotAt_ = p;
    arriveTime = engine::Time::time();
    direct_ = false;
}

void WorldMapCharacter::OnFrame() {
    const engine::GameObject* spot = newTrans.Get();
    engine::NavAgent* agent = characterNav.Get();
    float speedFactor = 0;
    float remaining = 0;
    if (direct_ && spot && arriveTime < 0) {
        // No mesh to walk on: straight to the spot at walking speed.
        const engine::Vec3 to = spot->transform().position() - transform().position();
        const float d = std::sqrt(to.x * to.x + to.z * to.z);
        const float step = walkSpeed * engine::Time::deltaTime();
        if (d > 1e-4f) {
            const engine::Vec3 dir(to.x / d, 0, to.z / d);
            if (d > step) transform().SetPosition(transform().position() + dir * step);
            else transform().SetPosition(spot->transform().position());
            transform().SetRotation(engine::Rotation::LookRotation(dir));
        }
        remaining = std::max(0.0f, d - step);
        speedFactor = d > step ? 1.0f : 0.0f;
        // Ending the straight walk here lets the arrival test below pass in the same frame: with d
        // 0.05 and step 0.07, remaining is 0.
        if (remaining <= 0) direct_ = false;
    } else if (agent && agent->isOnNavMesh()) {
        remaining = agent->remainingDistance();
        speedFactor = agent->speed > 0 ? engine::MathUtil::Magnitude(agent->velocity()) / agent->speed : 0.0f;
    }
    // An agent counts as arrived within 2 units; a straight walk goes right up to the spot, since
    // direct_ holds this back until then.
    if (remaining < kArriveDistance && arriveTime < 0 && !direct_) {
        arriveTime = engine::Time::time();
        if (spot) spotAt_ = spot->transform().position();
    }
    if (engine::AnimationController* a = anim.Get()) a->SetFloat("Speed", speedFactor);
    if (arriveTime >= 0 && spot) {
        // Standing by its spot: a spot that moves takes the character along.
        const engine::Vec3 at = spot->transform().position();
        if (at != spotAt_) {
            // Moves by the spot's own shift, so the character keeps its offset from it.
            transform().SetPosition(transform().position() + (at - spotAt_));
            if (agent && agent->isOnNavMesh()) agent->Warp(transform().position());
        }
        // A share of the turn still left, so it slows towards the end: 0.064 for a 0.016 s frame.
        // The clamp keeps a frame over 0.25 s from turning too far.
        const float k = engine::MathUtil::Clamp01(engine::Time::deltaTime() * kTurnRate);
        transform().SetRotation(glm::slerp(transform().rotation(), spot->transform().rotation(), k));
        spotAt_ = at;
    }
}
