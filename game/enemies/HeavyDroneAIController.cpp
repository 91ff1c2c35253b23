/*
 * Drives an enemy body through a loop of states: idle passes straight on to choosing, choosing
 * leads to an attack or a move, and either one leads back round. EnterState starts the timed jobs
 * of each state. Those jobs call Search, which reads the target and the rest time that
 * OnFinishedAttack leaves behind.
 */
#include "enemies/HeavyDroneAIController.h"

#include "core/GameObject.h"
#include "core/Time.h"
#include "enemies/EnemyWorld.h"
#include "enemies/HeavyDroneAI.h"
#include "math/Random.h"

namespace {
float Draw(float a, float b) {
    return engine::Random::Shared().Range(a, b);
}
float Now() {
    return static_cast<float>(engine::Time::time());
}
} // namespace

HeavyDroneAI* HeavyDroneAIController::heavyDroneAI() {
    if (HeavyDroneAI* body = heavyDroneAI_.Get()) return body;
    HeavyDroneAI* body = dynamic_cast<HeavyDroneAI*>(generalAI());
    heavyDroneAI_ = engine::Handle<HeavyDroneAI>(body);
    return body;
}

void HeavyDroneAIController::OnFinishedAttack() {
    SetState(&idleState);
    nextAttackTime = Now() + Draw(minAttackSpacing, maxAttackSpacing);
    target.Reset();
}

bool HeavyDroneAIController::Search() {
    // A target that still resolves is kept even during the rest; the time only holds back a new
    // acquisition. With nextAttackTime at 20 and no target, a search at 19 returns false and one
    // at 20.5 tries to acquire.
    if (!EnemyWorld::ResolvePlayer(target) && Now() > nextAttackTime) AcquireTarget(acquireTargetRange, false);
    return EnemyWorld::ResolvePlayer(target) != nullptr;
}

void HeavyDroneAIController::EnterState(State*& stateEntered) {
    HeavyDroneAI* body = heavyDroneAI();
    if (stateEntered == &idleState) {
        SetState(&chooseTargetState);
        return;
    }
    if (stateEntered == &chooseTargetState) {
        if (body) body->Idle();
        // The callback runs later, so it looks the body up again through the handle instead of
        // capturing the pointer taken on entry, which may be stale by then.
        StartJob(WaitThenDo(Draw(0.5f, 1.0f), [this] {
            if (Search()) {
                SetState(&attackState);
                return;
            }
            if (HeavyDroneAI* b = heavyDroneAI()) b->SetNextTarget(4);
            SetState(&moveToTargetState);
        }));
    } else if (stateEntered == &moveToTargetState) {
        StartJob(LoopAndDo([] { return true; }, [] { return 0.0f; }, [] { return Draw(1.0f, 1.5f); },
                           [this] {
                               if (HeavyDroneAI* b = heavyDroneAI(); b && b->AtTarget()) SetState(&chooseTargetState);
                           },
                           {}));
        StartJob(LoopAndDo([this] { return !EnemyWorld::ResolvePlayer(target); }, [] { return 0.0f; },
                           [] { return Draw(0.5f, 1.0f); },
                           [this] {
                               if (Search()) SetState(&attackState);
                           },
                           [this] { SetState(&attackState); }));
    } else if (stateEntered == &attackState) {
        if (body) body->Attack(EnemyWorld::ResolvePlayer(target));
        StartJob(WaitThenDo(kAttackTimeLimit, [this] { SetState(&idleState); }));
    }
    GeneralAIController::EnterState(stateEntered);
}
