/*
 * Runs the sniper's warning as a sequence over several frames, then reports to the controller,
 * whose attack state calls DoAttack. Warning and shot go out by RPC when the bot has a non-zero
 * view id and are called directly otherwise; only the machine for which IsMine holds traces the
 * shot and deals damage. overrideMovement links the sequence to the drawing: while it is set, the
 * bot turns itself and the beam is cut at walls. The beam is detached from the bot in OnStart, so
 * this code must place, hide and destroy it.
 */
#include "enemies/EyeBotAI.h"

#include <algorithm>
#include <cmath>

#include "animation/AnimationController.h"
#include "core/GameObject.h"
#include "core/Runtime.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "enemies/EnemyWorld.h"
#include "enemies/EyeBotAIController.h"
#include "math/Random.h"
#include "math/Rotation.h"
#include "navigation/NavAgent.h"
#include "net/NetworkView.h"
#include "net/RpcRegistry.h"
#include "physics/Physics.h"

namespace {
// Dropping the height makes the bot aim its turn along the ground, without tilting toward a higher
// or lower target.
engine::Vec3 Flat(engine::Vec3 v) {
    return {v.x, 0, v.z};
}
} // namespace

void EyeBotAI::RegisterRemoteCalls() {
    engine::RpcRegistry::Register<EyeBotAI>("SyncedWarning", &EyeBotAI::SyncedWarning);
    engine::RpcRegistry::Register<EyeBotAI>("SyncedShot", &EyeBotAI::SyncedShot);
}

engine::GameObject* EyeBotAI::Beam() {
    engine::AnimationController* laser = eyeBotLaser.Get();
    return laser ? &laser->gameObject() : nullptr;
}

// Without a muzzle object the bot's own transform serves as origin and direction.
engine::Transform& EyeBotAI::MuzzleTransform() {
    engine::GameObject* m = muzzle.Get();
    return m ? m->transform() : transform();
}

void EyeBotAI::OnStart() {
    // A function-local static is initialised once, so the first bot to start registers the
    // handlers and later ones skip it.
    static const bool registered = (RegisterRemoteCalls(), true);
    (void)registered;
    GeneralAI::OnStart();
    hitPlayers.reserve(4);
    // The beam hangs in world space: the bot's turns and hover would otherwise shake its far end.
    if (engine::GameObject* beam = Beam()) beam->SetParent(nullptr, true);
}

void EyeBotAI::OnDestroy() {
    // No longer a child of the bot, the beam would outlive it without this.
    if (engine::GameObject* beam = Beam()) engine::Runtime::Destroy(beam);
}

void EyeBotAI::Die(const engine::NetPlayer& damager) {
    if (dead) return;
    GeneralAI::Die(damager);
    // OnLateFrame stops updating once dead is set, so the beam has to be hidden here or it would
    // hang at its last position.
    if (engine::GameObject* beam = Beam()) beam->SetActive(false);
}

void EyeBotAI::Warn(SinglePlayerNetworkedPlayer* /*target*/) {
    StartSequence(Warning());
}

engine::Sequence EyeBotAI::Warning() {
    overrideMovement = true;
    // The bot turns itself toward the target now; its agent would keep turning it along its path.
    engine::NavAgent* agent = navAgent();
    if (agent) agent->updateRotation = false;
    engine::NetworkView* view = GetNetworkView();
    if (view && view->viewId() != 0)
        view->RPC("SyncedWarning", engine::RpcTarget::All);
    else
        SyncedWarning();
    // Measured on the game clock: with warnDuration 3, a warning begun at 10 s ends on the first
    // frame at or after 13 s.
    const double end = engine::Time::time() + warnDuration;
    while (engine::Time::time() < end) {
        // Death ends the sequence here, so the controller never hears that the warning finished.
        if (dead) co_return;
        // Controller and target are resolved again each frame, since either may vanish during the
        // warning. Without a target the bot keeps its heading while the time runs on.
        GeneralAIController* controller = aiController();
        if (engine::Transform* at =
                EnemyWorld::PlayerTransform(controller ? EnemyWorld::ResolvePlayer(controller->target) : nullptr)) {
            const engine::Vec3 to = Flat(at->position() - transform().position());
            // A target straight above or below gives no direction to look along. Otherwise each
            // frame covers a share of the remaining turn: targetSpeed 10 at 0.02 s gives 0.2, and
            // the cap at 1 stops a long frame from overshooting.
            if (glm::length(to) > 1e-5f)
                transform().SetRotation(engine::Rotation::Slerp(
                    transform().rotation(), engine::Rotation::LookRotation(to),
                    std::min(1.0f, targetSpeed * engine::Time::deltaTime())));
        }
        co_await engine::Wait::NextFrame();
    }
    overrideMovement = false;
    // Fetched again because the earlier pointer may not have survived the waits. Warp sets the
    // agent to where the bot stands now before it steers again.
    if ((agent = navAgent())) {
        agent->updateRotation = true;
        agent->Warp(transform().position());
    }
    // Comes last, so whatever the controller starts in response finds overrideMovement cleared and
    // the agent turning the bot again.
    if (auto* controller = dynamic_cast<EyeBotAIController*>(aiController())) controller->OnFinishedWarning();
}

void EyeBotAI::SyncedWarning() {
    if (engine::AnimationController* laser = eyeBotLaser.Get()) laser->SetTrigger("Aim");
    EnemyWorld::PlaySoundAt(warnSound, transform().position(), 1.0f);
}

void EyeBotAI::DoAttack() {
    const engine::Transform& from = MuzzleTransform();
    engine::NetworkView* view = GetNetworkView();
    if (view && view->viewId() != 0)
        view->RPC("SyncedShot", engine::RpcTarget::All, from.position(), from.rotation());
    else
        SyncedShot(from.position(), from.rotation());
}

void EyeBotAI::SyncedShot(engine::Vec3 /*position*/, engine::Quat /*orientation*/) {
    if (engine::AnimationController* laser = eyeBotLaser.Get()) laser->SetTrigger("Shoot");
    // All receivers play the animation, but only the owner goes on; otherwise each machine would
    // send its own HitCheck for the same shot.
    if (!IsMine()) return;
    hitPlayers.clear();
    const engine::Transform& from = MuzzleTransform();
    const engine::Vec3 origin = from.position();
    const engine::Vec3 forward = from.forward();
    // Results go into the fixed array of 10, which limits how many hits one shot can handle.
    const int count = engine::Physics::RaycastAll(origin, forward, hits, kBeamLength, EnemyWorld::EnemyAttackMask());
    engine::NetworkView* view = GetNetworkView();
    const int viewId = view ? view->viewId() : -1;
    for (int i = 0; i < count; ++i) {
        const engine::RaycastHit& hit = hits[static_cast<size_t>(i)];
        const engine::Quat facing = engine::Rotation::LookRotation(hit.normal);
        SinglePlayerNetworkedPlayer* player = EnemyWorld::PlayerForCollider(hit.collider);
        if (player) {
            // A player with several colliders can be on the line more than once; repeats add
            // neither damage nor effect.
            if (std::find(hitPlayers.begin(), hitPlayers.end(), player) != hitPlayers.end()) continue;
            EnemyWorld::SendHitCheck(player, attackDamage, hit.point, forward, viewId);
            hitPlayers.push_back(player);
            EnemyWorld::DoEffect(E_EFFECT_TYPE::LASER_IMPACT_ENEMY, hit.point, facing, 0);
        } else {
            EnemyWorld::DoEffect(E_EFFECT_TYPE::LASER_IMPACT_WORLD, hit.point, facing, 0);
        }
    }
    // Drops the collider references so that none linger in the member array until the next shot.
    hits.fill({});
}

void EyeBotAI::OnLateFrame() {
    if (dead) return;
    // Zero doubles as "not drawn yet". The phase falls between 0 and 10, which keeps several bots
    // from bobbing in step.
    if (hoverOffset == 0) hoverOffset = engine::Random::Shared().Range(0.0f, 1.0f) * 10.0f;
    if (engine::GameObject* model = bodyTransform.Get()) {
        // Maps the sine from -1..1 to 0..1, so the model moves between -0.08 and 0.08 in height.
        // At 6 radians per second one bob takes about 1.05 s.
        const float f =
            (std::sin(hoverOffset + static_cast<float>(engine::Time::time()) * 6.0f) + 1.0f) / 2.0f;
        model->transform().SetLocalPosition(engine::Vec3(0, -0.08f + 0.16f * f, 0));
    }
    engine::GameObject* beam = Beam();
    if (!beam) return;
    const engine::Transform& from = MuzzleTransform();
    beam->transform().SetPosition(from.position());
    beam->transform().SetRotation(from.rotation());
    beamLength = kBeamLength;
    // Only the drawn length changes, and only during a warning; at other times it stays at 30.
    if (overrideMovement) {
        engine::RaycastHit hit;
        if (engine::Physics::Raycast(from.position(), from.forward(), hit, kBeamLength, EnemyWorld::OccluderMask(),
                                     engine::QueryTriggers::Ignore))
            beamLength = hit.distance;
    }
    // Length is applied as z scale: a wall at 12.5 units gives 12.5, which fits a beam model one
    // unit long.
    beam->transform().SetLocalScale(engine::Vec3(1, 1, beamLength));
    if (engine::AnimationController* laser = eyeBotLaser.Get()) {
        if (engine::GameObject* aim = aimVisual.Get()) {
            const bool show = laser->IsInState(0, "aim");
            if (aim->activeSelf() != show) aim->SetActive(show);
        }
        if (engine::GameObject* shot = shotVisual.Get()) {
            const bool show = laser->IsInState(0, "shoot");
            if (shot->activeSelf() != show) shot->SetActive(show);
        }
    }
}
