/*
 * Chooses what the eye bot does next and leaves the acting to its body. Wandering and patrolling
 * each run a movement job beside a search job; finding a player leads to the warning, and the
 * attack state fires on entry, then returns to idle, which passes straight on to wandering.
 */
#include "enemies/EyeBotAIController.h"

#include "core/GameObject.h"
#include "core/Transform.h"
#include "enemies/EnemyWorld.h"
#include "enemies/EyeBotAI.h"
#include "math/Random.h"

namespace {
float Draw(float a, float b) {
    return engine::Random::Shared().Range(a, b);
}
} // namespace

EyeBotAI* EyeBotAIController::eyeBotAI() {
    // The cast runs only while the cached handle resolves to nothing, so a failed cast is tried
    // again on the next call.
    if (EyeBotAI* body = eyeBotAI_.Get()) return body;
    EyeBotAI* body = dynamic_cast<EyeBotAI*>(generalAI());
    eyeBotAI_ = engine::Handle<EyeBotAI>(body);
    return body;
}

void EyeBotAIController::Wander(float distance) {
    if (EyeBotAI* body = eyeBotAI()) body->SetNavDest(body->GetRandomWanderPoint(distance, 5, E_NAV_GROUP::LARGE));
}

void EyeBotAIController::StartSearch() {
    // Walls do not hide the player from the bot's search.
    StartJob(LoopAndDo([this] { return !EnemyWorld::ResolvePlayer(target); },
                       [this] { return Draw(minAttackSpacing, maxAttackSpacing); }, [] { return 1.0f; },
                       [this] { AcquireTarget(acquireTargetRange, true); }, [this] { SetState(&warnState); }));
}

void EyeBotAIController::EnterState(State*& stateEntered) {
    EyeBotAI* body = eyeBotAI();
    if (stateEntered == &idleState) {
        // The return skips the base EnterState for idle.
        SetState(&wanderState);
        return;
    }
    if (stateEntered == &patrolState) {
        patrolForward = Draw(0, 1) < 0.5f;
        engine::GameObject* current = curPatrolNode.Get();
        // A remembered node continues the route from the one after it; otherwise patrol starts at
        // the closest.
        engine::Transform* node = current ? EnemyWorld::NextPatrolNode(&current->transform(), patrolForward)
                                          : EnemyWorld::ClosestPatrolNode(transform().position());
        if (!node) {
            SetState(&wanderState);
            return;
        }
        curPatrolNode = engine::Handle<engine::GameObject>(&node->gameObject());
        if (body) body->SetPatrolDest(node);
        StartJob(LoopAndDo(
            [] { return true; }, [] { return 0.0f; }, [] { return 2.0f; },
            [this] {
                EyeBotAI* b = eyeBotAI();
                if (!b || !b->IsOnNavTarget()) return;
                engine::GameObject* at = curPatrolNode.Get();
                engine::Transform* next = at ? EnemyWorld::NextPatrolNode(&at->transform(), patrolForward) : nullptr;
                // Reached when the remembered node is gone or the route offers no next one.
                if (!next) {
                    SetState(&wanderState);
                    return;
                }
                curPatrolNode = engine::Handle<engine::GameObject>(&next->gameObject());
                b->SetPatrolDest(next);
            },
            {}));
        StartSearch();
    } else if (stateEntered == &wanderState) {
        // The search loops only while target resolves to null, so a target kept from the last
        // attack would leave it nothing to look for.
        target.Reset();
        Wander(Draw(2, 8));
        StartJob(LoopAndDo(
            [] { return true; }, [] { return 0.0f; }, [] { return Draw(2, 4); },
            [this] {
                EyeBotAI* b = eyeBotAI();
                if (b && b->IsOnNavTarget()) Wander(Draw(4, 10));
            },
            {}));
        StartSearch();
        StartJob(WaitThenDo(Draw(3, 10), [this] { SetState(&patrolState); }));
    } else if (stateEntered == &warnState) {
        if (body) {
            // The old path goes first, so the bot does not travel on while it aims.
            body->ClearNav();
            body->Warn(EnemyWorld::ResolvePlayer(target));
        }
        // A way back if no attack follows. It must outlast warnDuration, 3 by default, or it would
        // cut the warning short.
        StartJob(WaitThenDo(5.0f, [this] { SetState(&idleState); }));
    } else if (stateEntered == &attackState) {
        if (body) body->DoAttack();
        StartJob(WaitThenDo(Draw(minPostAttackDelay, maxPostAttackDelay), [this] { SetState(&idleState); }));
    }
    GeneralAIController::EnterState(stateEntered);
}
