/*
 * Moves, aims and fires for a soldier body whose legs and torso can face different ways. DoAttack
 * only triggers the firing animation; the projectile comes later, when Attack receives the "shoot"
 * event and passes the muzzle pose to SyncedAttack, by remote call or directly. AIMovement turns
 * the body toward the controller's target while the sight timer allows it, and Animate turns the
 * legs from the measured velocity. The two share the transform's rotation, which Animate reads to
 * decide whether the walk is forwards or backwards.
 */
#include "enemies/SoldierAI.h"

#include <algorithm>

#include "core/GameObject.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "enemies/EnemyWorld.h"
#include "enemies/GeneralAIController.h"
#include "math/MathUtil.h"
#include "math/Rotation.h"
#include "navigation/NavAgent.h"
#include "net/NetworkView.h"
#include "net/RpcRegistry.h"
#include "player/IProjectile.h"

namespace {
float Now() {
    return static_cast<float>(engine::Time::time());
}
engine::Vec3 Flat(engine::Vec3 v) {
    return {v.x, 0, v.z};
}
} // namespace

void SoldierAI::RegisterRemoteCalls() {
    engine::RpcRegistry::Register<SoldierAI>("SyncedAttack", &SoldierAI::SyncedAttack);
}

engine::Vec3 SoldierAI::MuzzlePosition() {
    engine::GameObject* m = muzzle.Get();
    return m ? m->transform().position() : transform().position();
}

void SoldierAI::Attack(std::string_view id) {
    if (id != "shoot") return;
    engine::GameObject* m = muzzle.Get();
    const engine::Transform& from = m ? m->transform() : transform();
    // Flattening the muzzle's forward keeps shots level, whatever pitch the animation gives the
    // weapon.
    const engine::Quat aim = engine::Rotation::LookRotation(Flat(from.forward()));
    engine::NetworkView* view = GetNetworkView();
    // A body without a view, or with view id 0, has no network identity to address, so the shot is
    // run locally.
    if (view && view->viewId() != 0) {
        // The remote call is registered with the enemy types.
        view->RPC("SyncedAttack", engine::RpcTarget::All, from.position(), aim);
    } else {
        SyncedAttack(from.position(), aim);
    }
}

void SoldierAI::SyncedAttack(engine::Vec3 position, engine::Quat orientation) {
    engine::GameObject* shot = EnemyWorld::CreatePooled(attackPrefab, position, orientation);
    if (!shot) return;
    IProjectile* projectile = shot->GetComponent<IProjectile>();
    if (!projectile) return;
    projectile->Init(this, attackDamage);
    projectile->Cast(IsMine(), true, raycastHitsArray, raycastHitsSorted, nullptr);
}

bool SoldierAI::CanShoot(SinglePlayerNetworkedPlayer* target) {
    engine::Transform* at = EnemyWorld::PlayerTransform(target);
    if (!at) return false;
    // Both lines must be clear, so a muzzle poking past a corner is not enough while the body's
    // own view is blocked.
    if (IsOccluded(MuzzlePosition(), at) || IsOccluded(transform().position(), at)) return false;
    const engine::Vec3 toTarget = Flat(at->position() - transform().position());
    const engine::Vec3 forward = Flat(transform().forward());
    // Normalizing a near-zero vector would give NaN, for example with the target straight
    // overhead.
    if (glm::length(toTarget) < 1e-5f || glm::length(forward) < 1e-5f) return false;
    // Rounding can push the dot product of two unit vectors just past 1, where acos returns NaN;
    // the clamp prevents that.
    const float angle = glm::degrees(
        std::acos(std::clamp(glm::dot(glm::normalize(toTarget), glm::normalize(forward)), -1.0f, 1.0f)));
    return angle < 15.0f;
}

void SoldierAI::DoAttack(SinglePlayerNetworkedPlayer* target) {
    if (!target || Now() < nextAttackTime) return;
    if (!CanShoot(target)) return;
    SetAnimTrigger("BurstShot");
    // The cool-down starts only when a burst is triggered, so a call refused by CanShoot can be
    // repeated at once.
    nextAttackTime = Now() + 1.0f;
}

void SoldierAI::AIMovement() {
    GeneralAI::AIMovement();
    GeneralAIController* controller = aiController();
    SinglePlayerNetworkedPlayer* target =
        controller ? EnemyWorld::ResolvePlayer(controller->target) : nullptr;
    engine::Transform* at = EnemyWorld::PlayerTransform(target);
    engine::NavAgent* agent = navAgent();
    const float now = Now();
    // Aim holds for one second after the last confirmed sighting, which bridges the gap between
    // the once-a-second visibility checks below.
    const bool aiming = at && aimAtTarget && (ignoreAimOcclusions || now <= lastTargetVisibleTime + 1.0f);
    if (aiming) {
        // The agent must stop steering the rotation here, or it would compete with the turn toward
        // the target.
        if (agent) agent->updateRotation = false;
        vecToTarget = Flat(at->position() - transform().position());
        if (glm::length(vecToTarget) > 1e-5f)
            transform().SetRotation(engine::Rotation::Slerp(transform().rotation(),
                                                            engine::Rotation::LookRotation(vecToTarget),
                                                            5.0f * engine::Time::deltaTime()));
    } else if (agent) {
        agent->updateRotation = true;
    }
    if (aimAtTarget) {
        if (now > nextTargetVisibilityCheck) {
            if (controller && controller->IsTargetVisible()) lastTargetVisibleTime = now;
            nextTargetVisibilityCheck = now + 1.0f;
        }
    } else {
        // Keeping the time current while aiming is off gives the body a full second of aim when it
        // is switched back on, before any check has succeeded.
        lastTargetVisibleTime = now;
    }
}

void SoldierAI::Animate(engine::Vec3 measured, float /*angularVelocity*/) {
    const engine::Vec3 v = Flat(measured);
    const float speed = glm::length(v);
    const engine::Quat bodyRotation = transform().rotation();
    if (speed > 0.5f) {
        lowerBodyRotation = engine::Rotation::LookRotation(v);
        engine::NavAgent* agent = navAgent();
        const float full = agent ? agent->speed : 0.0f;
        // Maps speeds from 0.5 to full onto 0 to 1: with a full speed of 3.5, moving at 2 gives
        // 1.5 / 3 = 0.5. An agent no faster than 0.5 would make the divisor zero or negative, so
        // it counts as full speed.
        moveSpeed = full > 0.5f ? engine::MathUtil::Clamp01((speed - 0.5f) / (full - 0.5f)) : 1.0f;
    } else {
        lowerBodyRotation = bodyRotation;
        moveSpeed = 0;
    }
    // Legs more than 90 degrees off the body are turned round and the walk is played backwards.
    // Moving at 135 degrees to the body, the legs end up 45 degrees off with a negative moveSpeed.
    if (engine::Rotation::Angle(lowerBodyRotation, bodyRotation) > 90.0f) {
        lowerBodyRotation = engine::Rotation::AngleAxis(180.0f, engine::Vec3(0, 1, 0)) * lowerBodyRotation;
        moveSpeed = -moveSpeed;
    }
    const float dt = engine::Time::deltaTime();
    if (engine::GameObject* legs = lowerBody.Get())
        legs->transform().SetRotation(engine::Rotation::Slerp(legs->transform().rotation(), lowerBodyRotation,
                                                              (moveSpeed == 0 ? 2.0f : 4.0f) * dt));
    // The cap at 1 keeps a long frame from overshooting the wanted speed.
    smoothMoveSpeed = engine::MathUtil::Lerp(smoothMoveSpeed, moveSpeed, std::min(1.0f, 5.0f * dt));
    SetAnimFloat("Speed", smoothMoveSpeed);
}
