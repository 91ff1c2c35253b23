/*
 * Drives the mini-boss through wandering, following and leaping, with the timing held in jobs
 * started on entry to a state. While wandering, separate jobs look for a target, choose between
 * strolling and following, and count down to the next attack. The jump state only starts the
 * body's chain and has no timer of its own, so it relies on the body calling OnFinishedJump to get
 * back to wandering.
 */
#include "enemies/HamberderMinibossAIController.h"

#include "core/GameObject.h"
#include "core/Transform.h"
#include "enemies/EnemyWorld.h"
#include "enemies/HamberderMinibossAI.h"
#include "math/Random.h"

namespace {
float Draw(float a, float b) {
    return engine::Random::Shared().Range(a, b);
}
} // namespace

// The cast is done once and its result cached; it is repeated only while the handle yields no
// body.
HamberderMinibossAI* HamberderMinibossAIController::minibossAI() {
    if (HamberderMinibossAI* body = minibossAI_.Get()) return body;
    HamberderMinibossAI* body = dynamic_cast<HamberderMinibossAI*>(generalAI());
    minibossAI_ = engine::Handle<HamberderMinibossAI>(body);
    return body;
}

void HamberderMinibossAIController::NewWanderDestination() {
    if (HamberderMinibossAI* body = minibossAI())
        body->SetNavDest(body->GetRandomWanderPoint(Draw(2, 8), 5, E_NAV_GROUP::LARGE));
}

void HamberderMinibossAIController::EnterState(State*& stateEntered) {
    HamberderMinibossAI* body = minibossAI();
    if (stateEntered == &idleState) {
        SetState(&wanderState);
        return;
    }
    if (stateEntered == &wanderState) {
        NewWanderDestination();
        // The attack timer: every attack period, a chain if there is someone to leap at.
        StartJob(LoopAndDo([] { return true; }, [this] { return AttackPeriod(); }, [this] { return AttackPeriod(); },
                           [this] {
                               // With nobody to leap at, the boss goes on wandering and the test
                               // comes round again after another attack period.
                               if (EnemyWorld::ResolvePlayer(target)) SetState(&jumpState);
                           },
                           {}));
        StartJob(LoopAndDo([] { return true; }, [] { return 0.0f; }, [] { return Draw(3, 7); },
                           [this] {
                               HamberderMinibossAI* self = minibossAI();
                               engine::Transform* at = EnemyWorld::PlayerTransform(EnemyWorld::ResolvePlayer(target));
                               // A player more than 12 units away is followed; a nearer one, or
                               // none, just means another random destination.
                               if (self && at && !self->InRange(at, kDistanceRange))
                                   SetState(&distanceState);
                               else
                                   NewWanderDestination();
                           },
                           {}));
        // The search runs only while there is no valid target and ends as soon as one is found.
        // Unlike the ordinary hamberder, this controller keeps its target on returning to the
        // wander state.
        StartJob(LoopAndDo([this] { return !EnemyWorld::ResolvePlayer(target); }, [] { return 0.0f; },
                           [] { return Draw(1, 1.5f); }, [this] { AcquireTarget(acquireTargetRange, true); }, {}));
    } else if (stateEntered == &distanceState) {
        // Refreshes the destination every half second, since the player moves. Once the target is
        // gone the loop ends and its last callback goes to idle, which leads straight back to
        // wandering.
        StartJob(LoopAndDo([this] { return EnemyWorld::ResolvePlayer(target) != nullptr; }, [] { return 0.0f; },
                           [] { return 0.5f; },
                           [this] {
                               HamberderMinibossAI* self = minibossAI();
                               engine::Transform* at = EnemyWorld::PlayerTransform(EnemyWorld::ResolvePlayer(target));
                               if (self && at) self->SetNavDest(at->position());
                           },
                           [this] { SetState(&idleState); }));
        // Attacks after one period even if the player is still far away.
        StartJob(WaitThenDo(AttackPeriod(), [this] { SetState(&jumpState); }));
    } else if (stateEntered == &jumpState) {
        if (body) {
            body->ClearNav();
            // If the target has vanished by now, the body receives null and makes a single hop
            // instead of a chain.
            body->DoJump(EnemyWorld::ResolvePlayer(target));
        }
    }
    GeneralAIController::EnterState(stateEntered);
}
