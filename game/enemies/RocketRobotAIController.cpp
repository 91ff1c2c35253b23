/*
 * Runs the rocket robot's cycle of wandering, searching and attacking as jobs tied to the current
 * state. Idle is only a doorway: entering it switches straight to wandering, which drops the old
 * target. Once a target resolves, or a hit leaves one set, the attack state hands that player to
 * the body, and OnFinishedAttack leads back through idle.
 */
#include "enemies/RocketRobotAIController.h"

#include "core/GameObject.h"
#include "enemies/EnemyWorld.h"
#include "enemies/RocketRobotAI.h"
#include "math/Random.h"

namespace {
float Draw(float a, float b) {
    return engine::Random::Shared().Range(a, b);
}
} // namespace

RocketRobotAI* RocketRobotAIController::rocketAI() {
    if (RocketRobotAI* body = rocketAI_.Get()) return body;
    RocketRobotAI* body = dynamic_cast<RocketRobotAI*>(generalAI());
    rocketAI_ = engine::Handle<RocketRobotAI>(body);
    return body;
}

void RocketRobotAIController::Damage(SinglePlayerNetworkedPlayer* damager, float damage) {
    GeneralAIController::Damage(damager, damage);
    // SetState would exit and re-enter even the current state, so without the second test a hit in
    // mid-attack would call DoAttack again.
    if (EnemyWorld::ResolvePlayer(target) && state_ != &attackState) SetState(&attackState);
}

void RocketRobotAIController::NewWanderDestination() {
    if (RocketRobotAI* body = rocketAI())
        body->SetNavDest(body->GetRandomWanderPoint(Draw(2, 8), 5, E_NAV_GROUP::LARGE));
}

void RocketRobotAIController::EnterState(State*& stateEntered) {
    RocketRobotAI* body = rocketAI();
    if (stateEntered == &idleState) {
        SetState(&wanderState);
        return;
    }
    if (stateEntered == &wanderState) {
        target.Reset();
        NewWanderDestination();
        StartJob(LoopAndDo([] { return true; }, [] { return 0.0f; }, [] { return Draw(3, 7); },
                           [this] { NewWanderDestination(); }, {}));
        // The search loop starts only after this wait: with the default minimumWanderTime of 3,
        // between 3 and 4 game seconds into the wander.
        StartJob(WaitThenDo(Draw(minimumWanderTime, minimumWanderTime + 1), [this] {
            StartJob(LoopAndDo(
                [] { return true; }, [] { return 0.0f; }, [] { return Draw(1, 1.5f); },
                [this] {
                    RocketRobotAI* b = rocketAI();
                    if (!EnemyWorld::ResolvePlayer(target)) AcquireTarget(b ? b->attackRange : 6.0f, false);
                    if (EnemyWorld::ResolvePlayer(target)) SetState(&attackState);
                },
                {}));
        }));
    } else if (stateEntered == &attackState) {
        if (body) body->DoAttack(EnemyWorld::ResolvePlayer(target));
    }
    GeneralAIController::EnterState(stateEntered);
}
