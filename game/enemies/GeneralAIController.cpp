/*
 * Supplies the target handling, damage memory and job helpers that enemy kinds build their states
 * from. Enabling enters idle and starting hands the speed to the body; from then on state entries
 * drive the behaviour, with jobs attached to the current state. AcquireTarget and Damage both go
 * through SetTarget, which decides whether a switch is accepted. Damage raises recentDamage and
 * OnFrame drains it, so its value reflects how hard and how lately the enemy was hit.
 */
#include "enemies/GeneralAIController.h"

#include <algorithm>
#include <limits>

#include "core/GameObject.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "enemies/EnemyWorld.h"
#include "enemies/GeneralAI.h"
#include "math/Random.h"
#include "physics/Physics.h"
#include "services/Util.h"

GeneralAIController::GeneralAIController() = default;

// When no body is found the cached handle stays empty, so the lookup is repeated on the next call
// and callers must handle null.
GeneralAI* GeneralAIController::generalAI() {
    if (GeneralAI* body = generalAI_.Get()) return body;
    GeneralAI* body = gameObject().GetComponent<GeneralAI>();
    generalAI_ = engine::Handle<GeneralAI>(body);
    return body;
}

void GeneralAIController::OnEnable() {
    SetState(&idleState);
}

void GeneralAIController::OnStart() {
    if (GeneralAI* body = generalAI()) body->SetNavSpeed(movementSpeed);
}

void GeneralAIController::OnFrame() {
    // A hit that adds 1.0 is forgotten after 5 seconds, as 0.2 drains each second.
    recentDamage = std::max(0.0f, recentDamage - 0.2f * engine::Time::deltaTime());
}

void GeneralAIController::EnterState(State*& stateEntered) {
    stateName = stateEntered ? stateEntered->name : std::string();
    // While gameplay is not allowed, entering anything but intro is turned into entering intro.
    // Exempting intro itself keeps this from redirecting forever.
    if (!EnemyWorld::GameplayAllowed() && stateEntered != &introState) {
        SetState(&introState);
        return;
    }
    if (stateEntered == &deadState) OnDie();
}

void GeneralAIController::ExitState(State*& stateExited) {
    SimpleFSM::ExitState(stateExited);
}

void GeneralAIController::Damage(SinglePlayerNetworkedPlayer* damager, float damage) {
    if (damager != EnemyWorld::ResolvePlayer(target)) SetTarget(damager, false);
    lastDamageTime = static_cast<float>(engine::Time::time());
    recentDamage += damage;
}

void GeneralAIController::OnDie() {
    SetTarget(nullptr, false);
}

void GeneralAIController::KillAllJobs() {
    if (state_) state_->ClearJobs();
}

void GeneralAIController::AcquireTarget(float radius, bool ignoreOcclusions) {
    const engine::Vec3 origin = transform().position();
    const int found =
        engine::Physics::OverlapSphere(origin, radius, playerColliders, EnemyWorld::PlayerMask());
    SinglePlayerNetworkedPlayer* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    const engine::Vec3 raise(0, 1, 0);
    const engine::LayerMask occluders = EnemyWorld::OccluderMask();
    for (int i = 0; i < found; ++i) {
        SinglePlayerNetworkedPlayer* player = EnemyWorld::PlayerForCollider(playerColliders[i]);
        if (!player) continue;
        const engine::Vec3 playerPos = EnemyWorld::PlayerTransform(player)->position();
        const float distance = glm::distance(origin, playerPos);
        // The cheap distance test comes before the line cast, so occlusion is checked only for a
        // player who would become the new best. It also drops further colliders of the player
        // already chosen.
        if (best && distance >= bestDistance) continue;
        if (!ignoreOcclusions && engine::Physics::Linecast(origin + raise, playerPos + raise, occluders))
            continue;
        best = player;
        bestDistance = distance;
    }
    // Clearing the member buffer keeps no collider pointers past this search, since those objects
    // may be destroyed before the next one.
    playerColliders.fill(nullptr);
    if (best) SetTarget(best, true);
}

void GeneralAIController::SetTarget(SinglePlayerNetworkedPlayer* newTarget, bool force) {
    SinglePlayerNetworkedPlayer* current = EnemyWorld::ResolvePlayer(target);
    if (newTarget == current) return;
    // Clearing comes before the time check, so dropping a target is not delayed.
    if (!newTarget) {
        target.Reset();
        return;
    }
    const float now = static_cast<float>(engine::Time::time());
    // With a last change at 10.0, an unforced switch is refused up to and including 13.0. Because
    // clearing leaves the time alone, the wait also applies to a new target picked after a clear.
    if (!force && now <= lastTargetChange + 3.0f) return;
    target = EnemyWorld::PlayerHandle(newTarget);
    lastTargetChange = now;
}

bool GeneralAIController::IsTargetVisible() {
    SinglePlayerNetworkedPlayer* player = EnemyWorld::ResolvePlayer(target);
    GeneralAI* body = generalAI();
    if (!player || !body) return false;
    return !body->IsOccluded(EnemyWorld::PlayerTransform(player));
}

float GeneralAIController::AttackPeriod() {
    return engine::Random::Shared().Range(minAttackSpacing, maxAttackSpacing);
}

engine::Sequence GeneralAIController::WaitThenDo(float waitTime, std::function<void()> action) {
    co_await Util::WaitForSeconds(waitTime, 1.0f);
    if (action) action();
}

engine::Sequence GeneralAIController::LoopAndDo(std::function<bool()> loopCondition,
                                                std::function<float()> initialDelay,
                                                std::function<float()> loopDelay,
                                                std::function<void()> loopAction,
                                                std::function<void()> finalAction) {
    // This frame's wait keeps the loop from acting inside the call that started it, even with a
    // zero delay. The one inside the loop makes a zero loopDelay run once per frame instead of
    // spinning. The condition is tested after each delay, so finalAction can follow up to one
    // loopDelay after the condition turns false; an empty condition goes straight to it.
    co_await engine::Wait::NextFrame();
    co_await engine::Wait::Seconds(initialDelay ? initialDelay() : 0.0f);
    while (loopCondition && loopCondition()) {
        if (loopAction) loopAction();
        co_await engine::Wait::NextFrame();
        co_await engine::Wait::Seconds(loopDelay ? loopDelay() : 0.0f);
    }
    if (finalAction) finalAction();
}

std::shared_ptr<Job> GeneralAIController::StartJob(engine::Sequence sequence) {
    std::shared_ptr<Job> job = Job::Make(std::move(sequence), true);
    if (state_) state_->AddJob(job);
    return job;
}
