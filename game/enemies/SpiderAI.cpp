/*
 * Carries out the spider's roll attack and keeps its walking and ball models in step with it.
 * SetUpRoll fixes the end point and must come before DoRoll, which starts the Roll sequence: a
 * warning turn on the spot, then an accelerating run to that point. During the roll the sequence
 * moves the transform itself, with the nav agent disabled and the damage trigger standing in for
 * the contact trigger. Roll only sets flags such as inBall and rolling; Animate turns their
 * changes into animator values and model swaps.
 */
#include "enemies/SpiderAI.h"

#include "core/GameObject.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "enemies/EnemyWorld.h"
#include "enemies/SpiderAIController.h"
#include "math/MathUtil.h"
#include "math/Rotation.h"
#include "navigation/NavAgent.h"
#include "physics/Collider.h"
#include "render/ParticleSystem.h"
#include "render/TrailRenderer.h"

namespace {
engine::Vec3 Flat(engine::Vec3 v) {
    return {v.x, 0, v.z};
}

// Made at start-up with room for an effect's systems, so that the first shot allocates nothing.
std::vector<engine::ParticleSystem*> g_found = [] {
    std::vector<engine::ParticleSystem*> v;
    v.reserve(32);
    return v;
}();

void PlayWithChildren(engine::ParticleSystem* effect) {
    if (!effect) return;
    std::vector<engine::ParticleSystem*>& found = g_found; // shared scratch, emptied before each use
    found.clear();
    effect->gameObject().GetComponentsInChildren<engine::ParticleSystem>(found, false);
    for (engine::ParticleSystem* p : found)
        p->Play();
    found.clear();
}
} // namespace

void SpiderAI::OnStart() {
    GeneralAI::OnStart();
    // The damage trigger is live only during the run phase of a roll, so it starts switched off.
    if (engine::Collider* c = damageTrigger.Get()) c->SetEnabled(false);
    SetTrails(false);
    ShowBall(false);
}

void SpiderAI::SetUpRoll(engine::Transform* target) {
    // With no target, rollEnd keeps its earlier value.
    if (!target) return;
    const engine::Vec3 position = transform().position();
    engine::Vec3 direction = Flat(target->position() - position);
    const float len = glm::length(direction);
    // A target directly above or below gives no ground direction, so the roll goes straight ahead
    // instead of dividing by zero.
    direction = len > 1e-5f ? direction / len : Flat(transform().forward());
    rollEnd = EnemyWorld::NavRaycast(position, position + direction * kRollLength, navGroup);
}

void SpiderAI::DoRoll() {
    StartSequence(Roll());
}

void SpiderAI::SetTrails(bool emitting) {
    for (const auto& h : ballTrails)
        if (engine::TrailRenderer* trail = h.Get()) trail->emitting = emitting;
}

void SpiderAI::ShowBall(bool ball) {
    if (engine::GameObject* legs = legsModel.Get()) legs->SetActive(!ball);
    if (engine::GameObject* shell = ballModel.Get()) shell->SetActive(ball);
}

engine::Sequence SpiderAI::Roll() {
    overrideMovement = true;
    engine::NavAgent* agent = navAgent();
    // An enabled agent would keep placing the body on its own path and fight the positions written
    // below.
    if (agent) agent->SetEnabled(false);
    SetTrails(true);
    const engine::Vec3 toEnd = Flat(rollEnd - transform().position());
    const engine::Quat direction =
        glm::length(toEnd) > 1e-5f ? engine::Rotation::LookRotation(toEnd) : transform().rotation();
    // Set before the warning wait, so the spider is already shown as a ball while it turns. Roll
    // does not clear it at the end.
    inBall = true;
    const double warnEnd = engine::Time::time() + rollWarnDelay;
    while (engine::Time::time() < warnEnd) {
        // Death can come between any two frames, so it is tested after each resume, before the
        // transform is touched again.
        if (dead) co_return;
        transform().SetRotation(
            engine::Rotation::Slerp(transform().rotation(), direction, 6.0f * engine::Time::deltaTime()));
        co_await engine::Wait::NextFrame();
    }

    rolling = true;
    EnemyWorld::PlaySoundAt(rollSound, transform().position(), 1.0f);
    float speed = 0;
    if (engine::Collider* c = damageTrigger.Get()) c->SetEnabled(true);
    if (engine::Collider* c = contactTrigger.Get()) c->SetEnabled(false);
    // The end point sits on the mesh where the body's feet are: compare on the ground so a body
    // lifted by a frame of rounding still arrives.
    while (!dead && transform().position() != rollEnd) {
        const float dt = engine::Time::deltaTime();
        speed = engine::MathUtil::MoveTowards(speed, rollSpeed, rollAccel * dt);
        // MoveTowards lands on rollEnd without overshooting, which is what lets the exact
        // comparison in the loop condition end the run.
        transform().SetPosition(engine::MathUtil::MoveTowards(transform().position(), rollEnd, speed * dt));
        transform().SetRotation(engine::Rotation::Slerp(transform().rotation(), direction, 6.0f * dt));
        co_await engine::Wait::NextFrame();
    }
    if (dead) co_return; // death has switched the colliders off and left the agent where it was

    rolling = false;
    if (engine::Collider* c = damageTrigger.Get()) c->SetEnabled(false);
    if (engine::Collider* c = contactTrigger.Get()) c->SetEnabled(true);
    overrideMovement = false;
    if (agent) {
        // The agent has to be enabled before Warp, which then puts it where the roll ended instead
        // of where it was switched off.
        agent->SetEnabled(true);
        agent->Warp(rollEnd);
    }
    SetTrails(false);
    // Told only after the agent and colliders are restored, so the controller can give the body a
    // new destination right away.
    if (auto* controller = dynamic_cast<SpiderAIController*>(aiController())) controller->OnFinishedRoll();
    PlayWithChildren(jumpOffEffect.Get());
}

void SpiderAI::Animate(engine::Vec3 /*velocity*/, float /*angularVelocity*/) {
    engine::NavAgent* agent = navAgent();
    // The agent is disabled during a roll, so rolling has to count as movement by itself.
    moving = rolling || (agent && agent->enabled() && agent->hasPath() &&
                         agent->nextPosition() != agent->destination());
    // The animator is written only when a value changes, not on every frame.
    if (moving != lastMoving) {
        SetAnimBool("Moving", moving);
        lastMoving = moving;
    }
    if (inBall != lastInBall) {
        SetAnimBool("Ball", inBall);
        ShowBall(inBall);
        lastInBall = inBall;
    }
}
