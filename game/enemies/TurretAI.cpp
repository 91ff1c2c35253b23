/*
 * Turns the turret's top toward the controller's target and fires charged shots. AIMovement steers
 * the top by easing it toward targetTopRotation, while DoAttack starts the Charge sequence, which
 * waits and then calls SyncedAttack, over the network when the turret has a view id. SyncedAttack
 * takes a pooled projectile and lends it the turret's raycast buffers.
 */
#include "enemies/TurretAI.h"

#include "core/GameObject.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "enemies/EnemyWorld.h"
#include "enemies/GeneralAIController.h"
#include "math/Random.h"
#include "math/Rotation.h"
#include "net/NetworkView.h"
#include "net/RpcRegistry.h"
#include "player/IProjectile.h"
#include "render/ParticleSystem.h"

void TurretAI::RegisterRemoteCalls() {
    engine::RpcRegistry::Register<TurretAI>("SyncedAttack", &TurretAI::SyncedAttack);
}

void TurretAI::OnStart() {
    // A function-local static is initialised once, so the first turret to start registers the call
    // for the whole class.
    static const bool registered = (RegisterRemoteCalls(), true);
    (void)registered;
    GeneralAI::OnStart();
    raycastHitsSorted.reserve(raycastHitsArray.size());
    targetTopRotation = engine::Rotation::AngleAxis(engine::Random::Shared().Range(0.0f, 360.0f), engine::Vec3(0, 1, 0));
    if (engine::GameObject* t = top.Get()) t->transform().SetRotation(targetTopRotation);
}

void TurretAI::AIMovement() {
    // Without a target targetTopRotation keeps its last value, so the top finishes its turn and
    // rests there.
    GeneralAIController* controller = aiController();
    if (engine::Transform* at =
            EnemyWorld::PlayerTransform(controller ? EnemyWorld::ResolvePlayer(controller->target) : nullptr)) {
        const engine::Vec3 d = at->position() - transform().position();
        // Dropping the height keeps the top level, turning about the vertical only.
        vecToTarget = engine::Vec3(d.x, 0, d.z);
        if (glm::length(vecToTarget) > 1e-5f) targetTopRotation = engine::Rotation::LookRotation(vecToTarget);
    }
    // At 60 frames a second the factor is 5 / 60, so the top covers about 8 percent of the
    // remaining angle each frame.
    if (engine::GameObject* t = top.Get())
        t->transform().SetRotation(
            engine::Rotation::Slerp(t->transform().rotation(), targetTopRotation, 5.0f * engine::Time::deltaTime()));
}

void TurretAI::DoAttack() {
    StartSequence(Charge());
}

namespace {
// Made at start-up with room for an effect's systems, so that the first charge allocates nothing.
std::vector<engine::ParticleSystem*> g_foundParticles = [] {
    std::vector<engine::ParticleSystem*> v;
    v.reserve(32);
    return v;
}();
} // namespace

engine::Sequence TurretAI::Charge() {
    charging = true;
    EnemyWorld::PlaySoundAt(chargeSound, transform().position(), 1.0f);
    if (engine::ParticleSystem* effect = muzzleEffect.Get()) {
        std::vector<engine::ParticleSystem*>& found = g_foundParticles; // shared scratch, emptied before each use
        found.clear();
        effect->gameObject().GetComponentsInChildren<engine::ParticleSystem>(found, false);
        for (engine::ParticleSystem* p : found)
            p->Play();
        // Keeps the capacity but leaves no pointers behind to systems that may be destroyed before
        // the next charge.
        found.clear();
    }
    co_await engine::Wait::Seconds(kChargeTime);
    charging = false;
    if (dead) co_return; // a turret destroyed mid-charge does not fire from the wreck
    engine::GameObject* m = muzzle.Get();
    const engine::Transform& from = m ? m->transform() : transform();
    // The muzzle's pose travels with the call, so each receiver spawns the shot from the same
    // place whatever its own top shows. Without a view id the shot is made locally.
    engine::NetworkView* view = GetNetworkView();
    if (view && view->viewId() != 0)
        view->RPC("SyncedAttack", engine::RpcTarget::All, from.position(), from.rotation());
    else
        SyncedAttack(from.position(), from.rotation());
}

void TurretAI::SyncedAttack(engine::Vec3 position, engine::Quat orientation) {
    engine::GameObject* shot = EnemyWorld::CreatePooled(attackPrefab, position, orientation);
    if (!shot) return;
    IProjectile* projectile = shot->GetComponent<IProjectile>();
    if (!projectile) return;
    projectile->Init(this, attackDamage);
    // IsMine() is passed as castDoesHit, so copies of the shot on other machines are told not to
    // hit.
    projectile->Cast(IsMine(), true, raycastHitsArray, raycastHitsSorted, nullptr);
}
