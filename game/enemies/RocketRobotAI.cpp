/*
 * Runs a robot that stops, turns to its target, opens a rack and fires its rockets one by one.
 * DoAttack starts RackAttack, a sequence spread over many frames, which starts Track beside it to
 * keep the robot facing the player while it fires. Rack changes and shots go through remote calls
 * when the robot has a network id and are plain local calls otherwise. overrideMovement is shared
 * with Animate, which shows no walking while it is set.
 */
#include "enemies/RocketRobotAI.h"

#include "core/GameObject.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "enemies/EnemyWorld.h"
#include "enemies/RocketRobotAIController.h"
#include "math/Rotation.h"
#include "navigation/NavAgent.h"
#include "net/NetworkView.h"
#include "net/RpcRegistry.h"
#include "player/IProjectile.h"

namespace {
// Dropping the height keeps the robot upright: it turns toward a higher or lower player without
// tilting.
engine::Vec3 Flat(engine::Vec3 v) {
    return {v.x, 0, v.z};
}
} // namespace

void RocketRobotAI::RegisterRemoteCalls() {
    engine::RpcRegistry::Register<RocketRobotAI>("SyncedOpenClose", &RocketRobotAI::SyncedOpenClose);
    engine::RpcRegistry::Register<RocketRobotAI>("SyncedShot", &RocketRobotAI::SyncedShot);
}

void RocketRobotAI::OnStart() {
    // A function-local static is initialised once, so only the first robot started does the
    // registration.
    static const bool registered = (RegisterRemoteCalls(), true);
    (void)registered;
    GeneralAI::OnStart();
    raycastHitsSorted.reserve(raycastHitsArray.size());
    OpenClose(false);
}

void RocketRobotAI::OpenClose(bool open) {
    engine::NetworkView* view = GetNetworkView();
    if (view && view->viewId() != 0)
        view->RPC("SyncedOpenClose", engine::RpcTarget::All, open);
    else
        SyncedOpenClose(open);
}

void RocketRobotAI::SyncedOpenClose(bool open) {
    // The sound plays only on the change from closed to open, so a repeated open, or the closing
    // call from OnStart, is silent.
    if (open && !rackOpen) EnemyWorld::PlaySoundAt(openSound, transform().position(), 1.0f);
    rackOpen = open;
    SetAnimBool("FireRocket", open);
    // The lid shows the rack's state: tipped back while open.
    if (engine::GameObject* lid = rack.Get())
        lid->transform().SetLocalRotation(engine::Rotation::Euler(open ? -70.0f : 0.0f, 0, 0));
}

void RocketRobotAI::DoAttack(SinglePlayerNetworkedPlayer* target) {
    StartSequence(RackAttack(EnemyWorld::PlayerHandle(target)));
}

// Holds a handle and resolves it every frame, because the player can disappear between frames; the
// turning then ends early.
engine::Sequence RocketRobotAI::Track(engine::Handle<SinglePlayerNetworkedPlayer> target, float seconds) {
    const double end = engine::Time::time() + seconds;
    while (engine::Time::time() < end && !dead) {
        engine::Transform* at = EnemyWorld::PlayerTransform(EnemyWorld::ResolvePlayer(target));
        if (!at) co_return;
        const engine::Vec3 to = Flat(at->position() - transform().position());
        // A player straight above or below leaves no flat direction to look along, so the rotation
        // is kept for that frame.
        if (glm::length(to) > 1e-5f)
            transform().SetRotation(engine::Rotation::RotateTowards(transform().rotation(),
                                                                    engine::Rotation::LookRotation(to),
                                                                    attackRotateSpeed * engine::Time::deltaTime()));
        co_await engine::Wait::NextFrame();
    }
}

engine::Sequence RocketRobotAI::RackAttack(engine::Handle<SinglePlayerNetworkedPlayer> target) {
    attacking = true;
    ClearNav();
    overrideMovement = true;
    engine::NavAgent* agent = navAgent();
    // With the agent off, the sequence alone controls the transform; it is switched on again after
    // the rack closes.
    if (agent) agent->SetEnabled(false);
    const double turnEnd = engine::Time::time() + kTurnTime;
    while (engine::Time::time() < turnEnd) {
        if (dead) co_return;
        if (engine::Transform* at = EnemyWorld::PlayerTransform(EnemyWorld::ResolvePlayer(target))) {
            const engine::Vec3 to = Flat(at->position() - transform().position());
            // Turns by a share of the remaining angle: at 60 frames a second 8 * deltaTime is
            // about 0.13, so it slows as it lines up.
            if (glm::length(to) > 1e-5f)
                transform().SetRotation(engine::Rotation::Slerp(transform().rotation(), engine::Rotation::LookRotation(to),
                                                                8.0f * engine::Time::deltaTime()));
        }
        co_await engine::Wait::NextFrame();
    }
    // Each rocket is hidden as it is fired, so the full set is shown again before the rack opens.
    for (const auto& r : rockets)
        if (engine::GameObject* rocket = r.Get()) rocket->SetActive(true);
    OpenClose(true);
    co_await engine::Wait::Seconds(kOpenTime);
    if (dead) co_return;

    // Tracking lasts as long as a full round of fire: 4 rockets at 0.5 seconds each give 2
    // seconds.
    if (EnemyWorld::ResolvePlayer(target))
        StartSequence(Track(target, perRocketPeriod * static_cast<float>(rockets.size())));
    for (const auto& r : rockets) {
        // A dead robot fires no more; one whose target is gone stops firing but still closes up and
        // walks again below, rather than standing open for the rest of the room.
        if (dead) co_return;
        if (!EnemyWorld::ResolvePlayer(target)) break;
        if (engine::GameObject* rocket = r.Get()) {
            // The shot takes over the pose of the rocket in the rack, which is hidden once the
            // shot has been sent.
            const engine::Vec3 from = rocket->transform().position();
            const engine::Quat orientation = rocket->transform().rotation();
            engine::NetworkView* view = GetNetworkView();
            if (view && view->viewId() != 0)
                view->RPC("SyncedShot", engine::RpcTarget::All, from, orientation);
            else
                SyncedShot(from, orientation);
            rocket->SetActive(false);
        }
        co_await engine::Wait::Seconds(perRocketPeriod);
    }
    if (dead) co_return;
    OpenClose(false);
    overrideMovement = false;
    if (agent) {
        agent->SetEnabled(true);
        // Puts the agent where the robot stands now, so that it does not resume from an older
        // position.
        agent->Warp(transform().position());
    }
    // Cleared before the controller is told, so the controller finds the attack already over.
    attacking = false;
    if (auto* controller = dynamic_cast<RocketRobotAIController*>(aiController())) controller->OnFinishedAttack();
}

void RocketRobotAI::SyncedShot(engine::Vec3 position, engine::Quat orientation) {
    engine::GameObject* shot = EnemyWorld::CreatePooled(attackPrefab, position, orientation);
    if (!shot) return;
    IProjectile* projectile = shot->GetComponent<IProjectile>();
    if (!projectile) return;
    projectile->Init(this, attackDamage);
    // IsMine is passed as castDoesHit, so copies of the robot on other machines cast a shot with
    // that flag off. Init comes first to give the projectile its owner and damage.
    projectile->Cast(IsMine(), true, raycastHitsArray, raycastHitsSorted, nullptr);
}

void RocketRobotAI::Animate(engine::Vec3 /*velocity*/, float /*angularVelocity*/) {
    engine::NavAgent* agent = navAgent();
    // Walking needs an enabled agent with a path whose next position is not yet the destination.
    // The animator is told only when this answer changes.
    const bool now = !overrideMovement && agent && agent->enabled() && agent->hasPath() &&
                     agent->nextPosition() != agent->destination();
    if (now != moving) {
        moving = now;
        SetAnimBool("Walk Forward", moving);
    }
}
