/*
 * Moves the hopper through a leap and fires its projectile rings. SetUpJump picks the landing
 * point, then DoJump starts a sequence that takes over movement from the nav agent, winds up,
 * slides the root to that point and lifts only the body through bodyPos. DoShots picks each ring's
 * alignment and sends it to SyncedShots, which creates the projectiles. OnLateFrame applies the
 * lift and switches the colliders, and FinishedJump gives movement back to the agent and informs
 * the controller.
 */
#include "enemies/HamberderAI.h"

#include <algorithm>

#include "core/GameObject.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "enemies/EnemyWorld.h"
#include "enemies/HamberderAIController.h"
#include "math/Random.h"
#include "math/Rotation.h"
#include "navigation/NavAgent.h"
#include "net/NetworkView.h"
#include "net/RpcRegistry.h"
#include "physics/Collider.h"
#include "player/IProjectile.h"

namespace {
const engine::Vec3 kUp(0, 1, 0);
engine::Vec3 Flat(engine::Vec3 v) {
    return {v.x, 0, v.z};
}
// Every particle system of an active tree, walked in place: jumps start often and the walk must not
// allocate (a shared list grew whenever a bigger effect first played).
void PlayTree(engine::GameObject& o) {
    if (!o.activeInHierarchy()) return;
    for (size_t i = 0; i < o.componentCount(); ++i)
        if (engine::Component* c = o.component(i); c && c->IsAlive())
            if (auto* p = dynamic_cast<engine::ParticleSystem*>(c)) p->Play();
    for (size_t i = 0; i < o.childCount(); ++i)
        if (engine::GameObject* child = o.child(i); child && child->IsAlive()) PlayTree(*child);
}
void Play(engine::ParticleSystem* effect) {
    if (effect) PlayTree(effect->gameObject());
}
} // namespace

void HamberderAI::RegisterRemoteCalls() {
    engine::RpcRegistry::Register<HamberderAI>("SyncedShots", &HamberderAI::SyncedShots);
}

void HamberderAI::OnStart() {
    // The initialiser of a function static runs once, so registration happens for the first hopper
    // to start and not for later ones.
    static const bool registered = (RegisterRemoteCalls(), true);
    (void)registered;
    GeneralAI::OnStart();
    raycastHitsSorted.reserve(raycastHitsArray.size());
}

void HamberderAI::SetUpJump(engine::Transform* target) {
    const engine::Vec3 position = transform().position();
    // The current position is the fallback: with no target, or no point found by SamplePosition,
    // the hopper leaps on the spot.
    jumpEndPosition = position;
    if (!target) return;
    engine::Vec3 d = Flat(target->position() - position);
    const float len = glm::length(d);
    // Standing almost exactly on the target gives no usable direction, so the facing is used
    // instead of dividing by a near-zero length.
    d = len > 1e-5f ? d / len : Flat(transform().forward());
    d = glm::angleAxis(glm::radians(engine::Random::Shared().Range(-45.0f, 45.0f)), kUp) * d;
    engine::Vec3 candidate = position + d * jumpDistance;
    // With the target 5 units ahead, a jumpDistance of 4 and no random turn, the candidate is 1
    // unit from the target, so it is pulled back to 3 units from the start, leaving a gap of 2.
    if (glm::distance(Flat(candidate), Flat(target->position())) < 2.0f) candidate = target->position() - d * 2.0f;
    if (auto hit = EnemyWorld::SamplePosition(candidate, 3.0f, navGroup, true)) jumpEndPosition = *hit;
}

// SetUpJump must be called first; otherwise the leap heads for the end point of an earlier one.
void HamberderAI::DoJump() {
    StartSequence(doJumpAsync(numShots, true));
}

// Death is checked again after each wait, since it can happen while the sequence is suspended.
// With finish false the sequence ends after the landing ring, leaving the agent disabled and
// overrideMovement set, so the caller has to continue the leap or call FinishedJump.
engine::Sequence HamberderAI::doJumpAsync(int nShots, bool finish) {
    overrideMovement = true;
    leaping = true;
    airborne = false;
    leapShots = nShots;
    engine::NavAgent* agent = navAgent();
    // The sequence sets the position by hand, so the agent must not steer the same transform.
    if (agent) agent->SetEnabled(false);
    SetAnimTrigger("Jump");
    Play(jumpEffect.Get());
    co_await engine::Wait::Seconds(kWindUp);
    if (dead) co_return;

    EnemyWorld::PlaySoundAt(jumpSound, transform().position(), 1.0f);
    DoShots(nShots, false);
    // DoShots has just counted this leap. Setting airborne with no wait in between keeps
    // LandingRing from adding one to the count twice.
    airborne = true;
    const engine::Vec3 start = transform().position();
    const engine::Vec3 toEnd = Flat(jumpEndPosition - start);
    const engine::Quat heading =
        glm::length(toEnd) > 1e-5f ? engine::Rotation::LookRotation(toEnd) : transform().rotation();
    const double begin = engine::Time::time();
    while (true) {
        if (dead) co_return;
        // Progress follows elapsed time, not frames: 0.75 s into a 1.5 s leap gives 0.5, half the
        // ground distance. A duration of zero or less lands at once.
        const float f = jumpDuration > 0
                            ? std::clamp(static_cast<float>((engine::Time::time() - begin) / jumpDuration), 0.0f, 1.0f)
                            : 1.0f;
        if (f >= 1.0f) break;
        transform().SetPosition(start + (jumpEndPosition - start) * f);
        transform().SetRotation(
            engine::Rotation::Slerp(transform().rotation(), heading, engine::Time::deltaTime() * 10.0f));
        bodyPos = kUp * jumpHeight * std::clamp(jumpCurve.Evaluate(f), 0.0f, 1.0f);
        co_await engine::Wait::NextFrame();
    }
    // The loop breaks before placing the final step, so the exact end point and the zero lift are
    // set here.
    transform().SetPosition(jumpEndPosition);
    bodyPos = engine::Vec3(0.0f);
    // Cleared before the landing ring is fired, so LandingRing stops announcing a ring that is
    // already on its way.
    leaping = false;
    airborne = false;
    Play(landEffect.Get());
    EnemyWorld::PlaySoundAt(landSound, jumpEndPosition, 1.0f);
    DoShots(nShots, true);
    if (!finish) co_return;
    co_await engine::Wait::Seconds(kRecovery);
    if (!dead) FinishedJump();
}

// Spacing depends on the full count even when `out` is shorter: 4 shots into room for 3 gives
// first, then 90 and 180 degrees further, and returns 3. A count of zero or less returns 0.
int HamberderAI::RingHeadings(float first, int count, std::span<float> out) {
    const float step = 2.0f * glm::pi<float>() / static_cast<float>(std::max(1, count));
    const int n = std::min(count, static_cast<int>(out.size()));
    for (int i = 0; i < n; ++i) out[static_cast<size_t>(i)] = first + step * static_cast<float>(i);
    return std::max(0, n);
}

// Must choose the alignment exactly as DoShots does, or the forecast will not match the shots.
// With switching on and shotNum 3 during wind-up, the coming leap is 4, which is even, so a
// straight landing ring becomes a turned one, starting at 45 degrees when numShots is 4.
int HamberderAI::LandingRing(std::span<float> out) const {
    if (!leaping || dead || !shootsOnLanding || leapShots <= 0) return 0;
    // The take-off counts the leap (DoShots), so before it the coming leap is the next one.
    const int leap = airborne ? shotNum : shotNum + 1;
    bool straight = shootsStraightOnLanding;
    if (leap % 2 == 0 && switchShotDirections) straight = !straight;
    return RingHeadings(straight ? 0.0f : glm::pi<float>() / static_cast<float>(std::max(1, numShots)), leapShots, out);
}

void HamberderAI::DoShots(int nShots, bool isLanding) {
    bool straight;
    if (!isLanding) {
        // Counted before the early return, so quiet take-offs still advance the alternation.
        // Landing does not count, so both rings of a leap share the same parity.
        ++shotNum;
        if (!shootsOnJump) return;
        straight = shootsStraightOnJump;
    } else {
        if (!shootsOnLanding) return;
        straight = shootsStraightOnLanding;
    }
    if (shotNum % 2 == 0 && switchShotDirections) straight = !straight;
    const engine::Vec3 at = transform().position() + kUp * 0.5f;
    // Half a step is 180 / numShots degrees, 45 for 4 shots. ringFirst below holds the same angle
    // in radians, so the two must change together.
    const engine::Quat orientation =
        straight ? engine::Rotation::Identity()
                 : engine::Rotation::AngleAxis(180.0f / static_cast<float>(std::max(1, numShots)), kUp);
    ringCentre = at;
    ringTime = engine::Time::time();
    ringFirst = straight ? 0.0f : glm::pi<float>() / static_cast<float>(std::max(1, numShots));
    ringShots = nShots;
    engine::NetworkView* view = GetNetworkView();
    // Without a network id there is nothing to address the call to, so the ring is created
    // directly.
    if (view && view->viewId() != 0)
        view->RPC("SyncedShots", engine::RpcTarget::All, at, orientation, static_cast<int32_t>(nShots));
    else
        SyncedShots(at, orientation, nShots);
}

// Shots are spread evenly over the circle: 4 shots with a 45 degree orientation head for 45, 135,
// 225 and 315. Damage is not among the arguments; it is read from this object's own attackDamage.
// A count of zero creates nothing and never reaches the division.
void HamberderAI::SyncedShots(engine::Vec3 position, engine::Quat orientation, int32_t nShots) {
    for (int32_t i = 0; i < nShots; ++i) {
        const engine::Quat turn =
            engine::Rotation::AngleAxis(360.0f / static_cast<float>(nShots) * static_cast<float>(i), kUp);
        engine::GameObject* shot = EnemyWorld::CreatePooled(attackPrefab, position, turn * orientation);
        if (!shot) continue;
        IProjectile* projectile = shot->GetComponent<IProjectile>();
        if (!projectile) continue;
        projectile->Init(this, attackDamage);
        projectile->Cast(IsMine(), true, raycastHitsArray, raycastHitsSorted, nullptr);
    }
}

void HamberderAI::FinishedJump() {
    overrideMovement = false;
    if (engine::NavAgent* agent = navAgent()) {
        agent->SetEnabled(true);
        // The transform moved while the agent was off, so the agent is brought to the landing spot
        // before the controller is told and can ask for a new path.
        agent->Warp(transform().position());
    }
    if (auto* controller = dynamic_cast<HamberderAIController*>(aiController())) controller->OnFinishedJump();
}

void HamberderAI::Animate(engine::Vec3 /*velocity*/, float /*angularVelocity*/) {
    engine::NavAgent* agent = navAgent();
    const bool now = !overrideMovement && agent && agent->enabled() && agent->hasPath() &&
                     agent->nextPosition() != agent->destination();
    // The animator is touched only when walking starts or stops. A leap counts as not walking
    // because overrideMovement is set.
    if (now != moving) {
        moving = now;
        SetAnimBool("Walk Forward", moving);
    }
}

void HamberderAI::OnLateFrame() {
    if (dead) return;
    engine::GameObject* body = bodyTransform.Get();
    if (body) body->transform().SetLocalPosition(bodyPos);
    // Derived from the actual lift rather than from leaping, so the colliders stay on through the
    // wind-up and wherever the curve gives zero height.
    jumping = (body ? body->transform().localPosition() : bodyPos) != engine::Vec3(0.0f);
    if (jumping != lastJumping) {
        for (const auto& c : colliders())
            if (engine::Collider* collider = c.Get()) collider->SetEnabled(!jumping);
        lastJumping = jumping;
    }
}
