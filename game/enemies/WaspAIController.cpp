/*
 * Drives the wasp as a cycle of states. Choosing a target leads to a charge or to a wander hop,
 * and both come back to choosing, the charge by way of idle. EnterState sets up the body for each
 * state and starts the job that requests the next one, while Damage can cut the choosing short.
 */
#include "enemies/WaspAIController.h"

#include "core/GameObject.h"
#include "core/Time.h"
#include "enemies/EnemyWorld.h"
#include "enemies/WaspAI.h"
#include "math/Random.h"

WaspAI* WaspAIController::waspAI() {
    if (WaspAI* body = waspAI_.Get()) return body;
    WaspAI* body = dynamic_cast<WaspAI*>(generalAI());
    waspAI_ = engine::Handle<WaspAI>(body);
    return body;
}

void WaspAIController::Damage(SinglePlayerNetworkedPlayer* damager, float damage) {
    GeneralAIController::Damage(damager, damage);
    WaspAI* body = waspAI();
    // The choosing state is required, so a hit during a warning or a charge does not start another
    // one.
    if (body && state_ == &chooseTargetState && body->SetNextTarget(EnemyWorld::ResolvePlayer(target), 4))
        SetState(&attackState);
}

void WaspAIController::EnterState(State*& stateEntered) {
    WaspAI* body = waspAI();
    if (stateEntered == &idleState) {
        // Idle is only a pass-through: it returns before the base class's entry step at the
        // bottom, as does a choice that ends in a charge.
        SetState(&chooseTargetState);
        return;
    }
    if (stateEntered == &chooseTargetState) {
        if (body) {
            body->Idle();
            body->moveToTarget = false;
            body->pointToTarget = true;
        }
        target.Reset();
        // The target was just cleared, so before nextAttackTime the player stays null and the wasp
        // can only wander.
        if (engine::Time::time() > nextAttackTime) AcquireTarget(acquireTargetRange, false);
        SinglePlayerNetworkedPlayer* player = EnemyWorld::ResolvePlayer(target);
        if (body && body->SetNextTarget(player, 4)) {
            SetState(&attackState);
            return;
        }
        // A player without a usable line sends the wasp hopping with no wait; without a player it
        // lingers 1 to 2.5 s first.
        const float wait = player ? 0.0f : engine::Random::Shared().Range(1.0f, 2.5f);
        StartJob(WaitThenDo(wait, [this] { SetState(&moveToTargetState); }));
    } else if (stateEntered == &moveToTargetState) {
        if (body) {
            body->moveToTarget = true;
            body->pointToTarget = true;
            body->SetAnimBool("Fly Forward", true);
        }
        StartJob(LoopAndDo([] { return true; }, [] { return 0.0f; },
                           [] { return engine::Random::Shared().Range(1.0f, 1.5f); },
                           [this] {
                               if (WaspAI* b = waspAI(); b && b->AtTarget()) SetState(&chooseTargetState);
                           },
                           {}));
    } else if (stateEntered == &attackState) {
        if (body) {
            body->moveToTarget = false;
            body->WarnAttack();
        }
        StartJob(WaitThenDo(attackWarnPeriod, [this] {
            if (WaspAI* b = waspAI()) b->Attack();
            // The cool-down counts from the charge, not the warning. With a warning of 2 s begun
            // at 10 and a period of 3, the charge comes at 12, choosing resumes at 13 and a target
            // is sought after 15.
            nextAttackTime = static_cast<float>(engine::Time::time()) + AttackPeriod();
            StartJob(WaitThenDo(1.0f, [this] { SetState(&idleState); }));
        }));
    } else if (stateEntered == &minionSpawnState) {
        // No job is started here; the state lasts until OnFinishedMinionSpawn requests idle.
        if (body) body->DoMinionSpawn();
    }
    GeneralAIController::EnterState(stateEntered);
}
