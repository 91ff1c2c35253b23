/*
 * Runs the grunt as timed jobs started on entering each state. Wander searches for a target and
 * leads to aim, aim to attack, and attack back to wander. Enough recent damage forces flee from
 * whatever state is current, and flee returns through idle once no hit has landed for a while.
 */
#include "enemies/GruntAIController.h"

#include "core/GameObject.h"
#include "core/Time.h"
#include "enemies/EnemyWorld.h"
#include "enemies/GruntAI.h"
#include "math/Random.h"

namespace {
float Draw(float a, float b) {
    return engine::Random::Shared().Range(a, b);
}
} // namespace

GruntAI* GruntAIController::gruntAI() {
    if (GruntAI* body = gruntAI_.Get()) return body;
    GruntAI* body = dynamic_cast<GruntAI*>(generalAI());
    gruntAI_ = engine::Handle<GruntAI>(body);
    return body;
}

void GruntAIController::Damage(SinglePlayerNetworkedPlayer* damager, float damage) {
    GeneralAIController::Damage(damager, damage);
    // The base call must come first because it adds this hit. Two quick hits of 0.7 give 1.4 and
    // start the flight; one second apart the first has faded to 0.5, giving 1.2, which does not.
    if (recentDamage > 1.3f) SetState(&fleeState);
}

void GruntAIController::NewWanderDestination() {
    if (GruntAI* body = gruntAI())
        body->SetNavDest(body->GetRandomWanderPoint(Draw(2, 8), 5, E_NAV_GROUP::LARGE));
}

void GruntAIController::EnterState(State*& stateEntered) {
    GruntAI* body = gruntAI();
    if (body) body->aimAtTarget = state_ == &attackState || state_ == &aimState || state_ == &fleeState;

    // Idle only passes on to wander; returning here skips the job set-up and the base call for
    // idle.
    if (stateEntered == &idleState) {
        SetState(&wanderState);
        return;
    }
    const auto always = [] { return true; };
    const auto zero = [] { return 0.0f; };
    if (stateEntered == &fleeState) {
        StartJob(LoopAndDo(
            always, zero, [] { return Draw(1, 1.5f); },
            [this] {
                // Tested once per pass, so with passes 1 to 1.5 s apart the flight can outlast the
                // 4 seconds by about one pass.
                if (static_cast<float>(engine::Time::time()) - lastDamageTime >= 4.0f) {
                    SetState(&idleState);
                    return;
                }
                if (GruntAI* b = gruntAI())
                    b->SetNavDest(
                        b->GetSafePoint(EnemyWorld::PlayerTransform(EnemyWorld::ResolvePlayer(target))));
            },
            {}));
        StartJob(LoopAndDo(
            always, zero, [this] { return AttackPeriod(); },
            [this] {
                if (GruntAI* b = gruntAI()) b->DoAttack(EnemyWorld::ResolvePlayer(target));
            },
            {}));
    } else if (stateEntered == &wanderState) {
        // The first destination is set here because the job below waits 2 seconds before choosing
        // another.
        NewWanderDestination();
        StartJob(LoopAndDo(
            always, [] { return 2.0f; }, [] { return Draw(1, 3); }, [this] { NewWanderDestination(); }, {}));
        // A target still held from an earlier attack fails the first check, so the grunt goes on
        // to aim almost at once. A newly found one is noticed after the next 1 to 1.5 s delay.
        StartJob(LoopAndDo([this] { return !EnemyWorld::ResolvePlayer(target); }, zero,
                           [] { return Draw(1, 1.5f); }, [this] { AcquireTarget(acquireTargetRange, false); },
                           [this] { SetState(&aimState); }));
    } else if (stateEntered == &aimState) {
        StartJob(WaitThenDo(0.5f, [this] { SetState(&attackState); }));
    } else if (stateEntered == &attackState) {
        if (body) {
            body->ClearNav();
            body->DoAttack(EnemyWorld::ResolvePlayer(target));
        }
        StartJob(WaitThenDo(1.0f, [this] { SetState(&wanderState); }));
    }
    // The base may switch to intro, so it runs last; no job of this state is then started after
    // that switch.
    GeneralAIController::EnterState(stateEntered);
}
