/*
 * Runs the spider as a chain of states: idle passes straight to wander, and a roll goes through
 * ball, roll and unball back to wander. Entering wander starts two jobs, one that picks new
 * destinations and one that looks for a target or a chance to roll at it. TryRoll must give the
 * body its roll end before it enters ball, because ball moves on to roll at once and roll sets the
 * body going.
 */
#include "enemies/SpiderAIController.h"

#include "core/GameObject.h"
#include "enemies/EnemyWorld.h"
#include "enemies/SpiderAI.h"
#include "math/Random.h"

namespace {
float Draw(float a, float b) {
    return engine::Random::Shared().Range(a, b);
}
} // namespace

SpiderAI* SpiderAIController::spiderAI() {
    // The cast runs again only while the handle resolves to nothing; a body of another type gives
    // null, which callers test for.
    if (SpiderAI* body = spiderAI_.Get()) return body;
    SpiderAI* body = dynamic_cast<SpiderAI*>(generalAI());
    spiderAI_ = engine::Handle<SpiderAI>(body);
    return body;
}

bool SpiderAIController::TryRoll() {
    SpiderAI* body = spiderAI();
    engine::Transform* at = EnemyWorld::PlayerTransform(EnemyWorld::ResolvePlayer(target));
    if (!body || !at || !body->CanNavStraightTo(at)) return false;
    body->SetUpRoll(at);
    SetState(&ballState);
    return true;
}

void SpiderAIController::Damage(SinglePlayerNetworkedPlayer* damager, float damage) {
    GeneralAIController::Damage(damager, damage);
    // Read after the base has taken the hit, so a spider that is not wandering by then keeps its
    // target and its state.
    if (state_ != &wanderState) return;
    SetTarget(damager, false);
    TryRoll();
}

void SpiderAIController::NewWanderDestination() {
    if (SpiderAI* body = spiderAI())
        body->SetNavDest(body->GetRandomWanderPoint(Draw(2, 8), 5, E_NAV_GROUP::LARGE));
}

void SpiderAIController::EnterState(State*& stateEntered) {
    SpiderAI* body = spiderAI();
    if (stateEntered == &idleState) {
        SetState(&wanderState);
        return;
    }
    const auto always = [] { return true; };
    const auto zero = [] { return 0.0f; };
    if (stateEntered == &wanderState) {
        target.Reset();
        NewWanderDestination();
        StartJob(LoopAndDo(always, zero, [] { return Draw(3, 7); }, [this] { NewWanderDestination(); }, {}));
        StartJob(LoopAndDo(
            always, zero, [] { return Draw(1, 1.5f); },
            [this] {
                if (!EnemyWorld::ResolvePlayer(target))
                    AcquireTarget(acquireTargetRange, false);
                else
                    TryRoll();
            },
            {}));
    } else if (stateEntered == &ballState) {
        if (body) body->ClearNav();
        SetState(&rollState);
        return;
    } else if (stateEntered == &rollState) {
        if (body) body->DoRoll();
        // A time limit on the roll: after 5 seconds the spider uncurls even if OnFinishedRoll has
        // not been called.
        StartJob(WaitThenDo(5.0f, [this] { SetState(&unballState); }));
    } else if (stateEntered == &unballState) {
        if (body) body->inBall = false;
        StartJob(WaitThenDo(Draw(1.5f, 3), [this] { SetState(&wanderState); }));
    }
    GeneralAIController::EnterState(stateEntered);
}
