/*
 * Drives the soldier through wandering, keeping its distance, taking cover, stepping out and
 * fleeing. EnterState first resets the body's aim, speed and cover claim for the new state, then
 * starts that state's jobs, whose callbacks choose the next state. Damage can cut in on this cycle
 * at any hit. Because stateEntered refers to the machine's own state field, a nested SetState
 * changes it too, so code after such a call sees the newer state. Target is resolved afresh at
 * each use rather than kept as a pointer across jobs.
 */
#include "enemies/SoldierAIController.h"

#include "core/GameObject.h"
#include "core/Time.h"
#include "enemies/EnemyWorld.h"
#include "enemies/SoldierAI.h"
#include "math/Random.h"
#include "session/CoverPiece.h"

namespace {
float Draw(float a, float b) {
    return engine::Random::Shared().Range(a, b);
}
float Now() {
    return static_cast<float>(engine::Time::time());
}
} // namespace

SoldierAI* SoldierAIController::soldierAI() {
    if (SoldierAI* body = soldierAI_.Get()) return body;
    SoldierAI* body = dynamic_cast<SoldierAI*>(generalAI());
    soldierAI_ = engine::Handle<SoldierAI>(body);
    return body;
}

SinglePlayerNetworkedPlayer* SoldierAIController::Target() {
    return EnemyWorld::ResolvePlayer(target);
}

// Releasing before claiming means that passing the piece already held still ends with it claimed.
void SoldierAIController::SetCoverPiece(CoverPiece* cp) {
    if (CoverPiece* held = curCoverPiece_.Get()) held->Release();
    curCoverPiece_ = engine::Handle<CoverPiece>(cp);
    if (cp) cp->Claim();
}

float SoldierAIController::CoverPopPeriod() {
    return Draw(minCoverTime, maxCoverTime);
}

void SoldierAIController::Damage(SinglePlayerNetworkedPlayer* damager, float damage) {
    GeneralAIController::Damage(damager, damage);
    const bool hiding = state_ == &getCoverState || state_ == &inCoverState;
    // Heavy recent damage sends an exposed soldier to cover before health is looked at. With
    // recentDamage 2 and health 8 it takes cover when in the open, but flees if it was already in
    // or on its way to cover.
    if (recentDamage > 1 && !hiding) {
        SetState(&getCoverState);
        return;
    }
    SoldierAI* body = soldierAI();
    const float health = body ? body->HealthPercentage() : 100.0f;
    if (health > 10) {
        // A soldier already hiding stays in its state; re-entering getCoverState would drop its
        // piece and restart the search.
        if (!hiding) SetState(&getCoverState);
    } else if (state_ != &fleeState) {
        SetState(&fleeState);
    }
}

void SoldierAIController::OnDie() {
    GeneralAIController::OnDie();
    SetCoverPiece(nullptr);
}

void SoldierAIController::OnDestroy() {
    // A soldier removed with its room while in cover must not leave the piece claimed for ever.
    SetCoverPiece(nullptr);
    GeneralAIController::OnDestroy();
}

void SoldierAIController::NewWanderDestination() {
    if (SoldierAI* body = soldierAI())
        body->SetNavDest(body->GetRandomWanderPoint(Draw(2, 8), 5, E_NAV_GROUP::LARGE));
}

void SoldierAIController::EnterState(State*& stateEntered) {
    SoldierAI* body = soldierAI();
    if (body) {
        const bool wandering = state_ == &wanderState;
        body->aimAtTarget = !wandering;
        body->SetNavSpeed(wandering ? movementSpeed * 0.5f : movementSpeed);
        body->ignoreAimOcclusions = false;
    }
    // Only the step from getCoverState to inCoverState carries a claim over. Entering
    // getCoverState also frees the old piece first, before a new search begins.
    if (state_ != &inCoverState) SetCoverPiece(nullptr);

    if (stateEntered == &idleState) {
        SetState(&wanderState);
        return;
    }
    const auto always = [] { return true; };
    const auto zero = [] { return 0.0f; };
    const auto fire = [this] {
        if (SoldierAI* b = soldierAI()) b->DoAttack(Target());
    };
    if (stateEntered == &fleeState) {
        StartJob(LoopAndDo(
            always, zero, [] { return Draw(1, 1.5f); },
            [this] {
                // Fleeing ends after four game seconds without damage; each new hit that updates
                // lastDamageTime extends it.
                if (Now() - lastDamageTime >= 4.0f) {
                    SetState(&idleState);
                    return;
                }
                if (SoldierAI* b = soldierAI()) b->SetNavDest(b->GetSafePoint(EnemyWorld::PlayerTransform(Target())));
            },
            {}));
        StartJob(LoopAndDo(always, zero, [this] { return AttackPeriod(); }, fire, {}));
    } else if (stateEntered == &wanderState) {
        NewWanderDestination();
        StartJob(LoopAndDo(always, zero, [] { return Draw(3, 7); }, [this] { NewWanderDestination(); }, {}));
        // The search repeats while no target resolves; once one does, the loop's closing callback
        // moves on to distanceState.
        StartJob(LoopAndDo([this] { return !Target(); }, zero, [] { return Draw(1, 1.5f); },
                           [this] { AcquireTarget(acquireTargetRange, false); },
                           [this] { SetState(&distanceState); }));
    } else if (stateEntered == &distanceState) {
        StartJob(LoopAndDo(
            [this] { return Target() != nullptr; }, zero, [] { return Draw(1, 4); },
            [this] {
                SoldierAI* b = soldierAI();
                engine::Vec3 point;
                // When no point 4 to 7 units from the target is found, the previous destination
                // stands until the next try.
                if (b && b->GetDistancePoint(EnemyWorld::PlayerTransform(Target()), Draw(4, 7), point))
                    b->SetNavDest(point);
            },
            [this] { SetState(&idleState); }));
        StartJob(LoopAndDo(always, zero, [this] { return AttackPeriod(); }, fire, {}));
        // Bounds the open fight to between 3 and 10 game seconds, even if no hit drives the
        // soldier into cover sooner.
        StartJob(WaitThenDo(Draw(3, 10), [this] { SetState(&getCoverState); }));
    } else if (stateEntered == &getCoverState) {
        if (!Target()) {
            SetState(&idleState);
            return;
        }
        engine::Vec3 point;
        CoverPiece* piece = nullptr;
        // Without a cover point the soldier keeps fighting at a distance if its health is above
        // 10, and flees otherwise.
        if (!body || !body->GetCoverPoint(EnemyWorld::PlayerTransform(Target()), point, piece)) {
            const float health = body ? body->HealthPercentage() : 100.0f;
            SetState(health > 10 ? &distanceState : &fleeState);
            GeneralAIController::EnterState(stateEntered);
            return;
        }
        body->SetNavDest(point);
        // Claimed on departure rather than on arrival, so the piece is held during the whole run.
        SetCoverPiece(piece);
        StartJob(LoopAndDo(
            [this] {
                SoldierAI* b = soldierAI();
                return b && !b->IsOnNavTarget();
            },
            zero, [] { return 0.5f; }, {}, [this] { SetState(&inCoverState); }));
        // Gives up on a piece that cannot be reached within ten game seconds; leaving the state
        // also releases the claim.
        StartJob(WaitThenDo(10.0f, [this] {
            SoldierAI* b = soldierAI();
            if (b && !b->IsOnNavTarget()) SetState(&distanceState);
        }));
    } else if (stateEntered == &inCoverState) {
        StartJob(LoopAndDo(
            always, zero, [this] { return CoverPopPeriod(); },
            [this] {
                SoldierAI* b = soldierAI();
                engine::Vec3 point;
                if (b && b->GetStrafeOutPoint(EnemyWorld::PlayerTransform(Target()), point)) {
                    // The destination must be set before the switch: popOutState sets none itself
                    // and just waits for arrival at this one.
                    b->SetNavDest(point);
                    SetState(&popOutState);
                }
            },
            {}));
        StartJob(LoopAndDo(always, zero, [this] { return AttackPeriod(); }, fire, {}));
    } else if (stateEntered == &popOutState) {
        // Must follow the reset at the top of EnterState. It lets the body turn toward the player
        // while the cover still blocks its view.
        if (body) body->ignoreAimOcclusions = true;
        StartJob(LoopAndDo(
            [this] {
                SoldierAI* b = soldierAI();
                return b && !b->IsOnNavTarget();
            },
            zero, [] { return 0.5f; }, {},
            [this, fire] {
                // One attempt per step-out: DoAttack may still refuse it for sight, angle or
                // cool-down, and the soldier heads back for cover half a second later either way.
                fire();
                StartJob(WaitThenDo(0.5f, [this] { SetState(&getCoverState); }));
            }));
    }
    GeneralAIController::EnterState(stateEntered);
}
