/*
 * Alternates a hamberder between wandering and leaping by starting timed jobs on entry to each
 * state. Wandering normally drops the old target, keeps choosing new destinations and, after a
 * minimum time, starts looking for a player to leap at. TryJump prepares the body and switches
 * state, and entering the jump state then launches the leap.
 */
#include "enemies/HamberderAIController.h"

#include "core/GameObject.h"
#include "enemies/EnemyWorld.h"
#include "enemies/HamberderAI.h"
#include "math/Random.h"

namespace {
float Draw(float a, float b) {
    return engine::Random::Shared().Range(a, b);
}
} // namespace

HamberderAI* HamberderAIController::hamberderAI() {
    if (HamberderAI* body = hamberderAI_.Get()) return body;
    HamberderAI* body = dynamic_cast<HamberderAI*>(generalAI());
    hamberderAI_ = engine::Handle<HamberderAI>(body);
    return body;
}

void HamberderAIController::NewWanderDestination() {
    if (HamberderAI* body = hamberderAI())
        body->SetNavDest(body->GetRandomWanderPoint(Draw(2, 8), 5, E_NAV_GROUP::LARGE));
}

// SetUpJump has to come before SetState: the jump state calls DoJump without a target, so the leap
// must already be prepared.
bool HamberderAIController::TryJump() {
    HamberderAI* body = hamberderAI();
    engine::Transform* at = EnemyWorld::PlayerTransform(EnemyWorld::ResolvePlayer(target));
    if (!body || !at || !body->InRange(at, body->attackRange)) return false;
    body->SetUpJump(at);
    SetState(&jumpState);
    return true;
}

void HamberderAIController::EnterState(State*& stateEntered) {
    HamberderAI* body = hamberderAI();
    if (stateEntered == &idleState) {
        SetState(&wanderState);
        return;
    }
    if (stateEntered == &wanderState) {
        // Only a zero minimum wander time lets a held target be leapt at again at once. TryJump
        // has then already changed the state, so the wander jobs below must not start.
        if (EnemyWorld::ResolvePlayer(target) && minimumWanderTime == 0 && TryJump()) return;
        target.Reset();
        NewWanderDestination();
        StartJob(LoopAndDo([] { return true; }, [] { return 0.0f; }, [] { return Draw(3, 7); },
                           [this] { NewWanderDestination(); }, {}));
        // With the default minimum of 3, the search begins 3 to 4 seconds into the wandering.
        StartJob(WaitThenDo(Draw(minimumWanderTime, minimumWanderTime + 1), [this] {
            StartJob(LoopAndDo(
                [] { return true; }, [] { return 0.0f; }, [] { return Draw(1, 1.5f); },
                [this] {
                    if (!EnemyWorld::ResolvePlayer(target)) AcquireTarget(acquireTargetRange, true);
                    TryJump();
                },
                {}));
        }));
    } else if (stateEntered == &jumpState) {
        if (body) {
            body->ClearNav();
            body->DoJump();
        }
        // A way out after five seconds that does not depend on the body calling OnFinishedJump.
        StartJob(WaitThenDo(5.0f, [this] { SetState(&wanderState); }));
    }
    GeneralAIController::EnterState(stateEntered);
}
