/*
 * Switches the turret between searching and attacking. Idle leads at once to search, which drops
 * the old target and looks for a new one each second; finding one enters attack, where one loop
 * watches for cover and another fires. Both attack loops run on the same condition, so clearing
 * the target ends them together.
 */
#include "enemies/TurretAIController.h"

#include "core/GameObject.h"
#include "enemies/EnemyWorld.h"
#include "enemies/TurretAI.h"
#include "math/Random.h"

TurretAI* TurretAIController::turretAI() {
    if (TurretAI* body = turretAI_.Get()) return body;
    TurretAI* body = dynamic_cast<TurretAI*>(generalAI());
    turretAI_ = engine::Handle<TurretAI>(body);
    return body;
}

float TurretAIController::InitialAttackDelay() {
    return engine::Random::Shared().Range(minInitialAttackDelay, maxInitialAttackDelay);
}

void TurretAIController::EnterState(State*& stateEntered) {
    if (stateEntered == &idleState) {
        SetState(&searchState);
        return;
    }
    // Resolved on every call, so a player who disappears is noticed at the next check.
    const auto hasTarget = [this] { return EnemyWorld::ResolvePlayer(target) != nullptr; };
    const auto targetTransform = [this] { return EnemyWorld::PlayerTransform(EnemyWorld::ResolvePlayer(target)); };
    if (stateEntered == &searchState) {
        SetTarget(nullptr, true);
        StartJob(LoopAndDo([hasTarget] { return !hasTarget(); }, [] { return 0.0f; }, [] { return 1.0f; },
                           [this] { AcquireTarget(acquireTargetRange, false); },
                           [this] { SetState(&attackState); }));
    } else if (stateEntered == &attackState) {
        StartJob(LoopAndDo(
            hasTarget, [] { return 0.0f; }, [] { return 1.0f; },
            [this, targetTransform] {
                TurretAI* body = turretAI();
                if (body && body->IsOccluded(targetTransform())) SetTarget(nullptr, true);
            },
            [this] { SetState(&searchState); }));
        // The random delay applies to the first shot only; later ones follow AttackPeriod().
        // Occlusion is tested again here because the cover check can be up to a second old. The
        // finish step is empty since the cover loop already returns to search.
        StartJob(LoopAndDo(
            hasTarget, [this] { return InitialAttackDelay(); }, [this] { return AttackPeriod(); },
            [this, targetTransform] {
                TurretAI* body = turretAI();
                engine::Transform* at = targetTransform();
                if (body && !body->IsOccluded(at) && body->InRange(at, attackRange)) body->DoAttack();
            },
            {}));
    }
    GeneralAIController::EnterState(stateEntered);
}
