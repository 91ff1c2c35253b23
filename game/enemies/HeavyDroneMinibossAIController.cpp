/*
 * Runs the fight as a cycle of states: idle passes straight on to choosing a target, then to
 * keeping a distance, then to attacking, and back to idle. EnterState drives this by starting
 * timed jobs whose callbacks set the next state. The body does the moving and attacking, and its
 * HealthScale, read through DistanceScale, sets both the distance kept and the wait before an
 * attack.
 */
#include "enemies/HeavyDroneMinibossAIController.h"

#include <algorithm>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "enemies/EnemyWorld.h"
#include "enemies/HeavyDroneMinibossAI.h"
#include "math/Random.h"
#include "render/CameraComponent.h"
#include "services/Util.h"

// Keeps the cast body in a handle. While the handle yields nothing, each call repeats the lookup,
// and the result can be null.
HeavyDroneMinibossAI* HeavyDroneMinibossAIController::minibossAI() {
    if (HeavyDroneMinibossAI* body = minibossAI_.Get()) return body;
    auto* body = dynamic_cast<HeavyDroneMinibossAI*>(generalAI());
    minibossAI_ = engine::Handle<HeavyDroneMinibossAI>(body);
    return body;
}

float HeavyDroneMinibossAIController::DistanceScale() {
    HeavyDroneMinibossAI* body = minibossAI();
    return body ? body->HealthScale() : 1.0f;
}

// A base of 6 gives 18 units at scale 1, 12 at 0.5 and just 6 at 0.
float HeavyDroneMinibossAIController::KeepOff(float d) {
    return (1.0f + 2.0f * DistanceScale()) * d;
}

float HeavyDroneMinibossAIController::AttackWait(float attackPeriod) {
    return 0.2f + (attackPeriod - 0.2f) * DistanceScale();
}

void HeavyDroneMinibossAIController::OnFinishedAttack() {
    target.Reset();
    SetState(&idleState);
}

HeavyDroneMinibossAIController::Attack HeavyDroneMinibossAIController::ChooseAttack() {
    return Util::WeightedChoice(kWeights, kAttacks);
}

// There is a single draw: a refused sweep goes to the volley without trying the strafe. lastAttack
// is overwritten then, so it names the attack really started.
void HeavyDroneMinibossAIController::StartAttack() {
    HeavyDroneMinibossAI* body = minibossAI();
    if (!body) return;
    SinglePlayerNetworkedPlayer* player = EnemyWorld::ResolvePlayer(target);
    lastAttack = ChooseAttack();
    if (lastAttack == Attack::Sweep && body->SweepAttack(player)) return;
    if (lastAttack == Attack::Strafe && body->StrafeAttack(player)) return;
    lastAttack = Attack::Volley;
    body->VolleyAttack(player);
}

void HeavyDroneMinibossAIController::EnterState(State*& stateEntered) {
    if (stateEntered == &idleState) {
        SetState(&chooseTargetState);
        return;
    }
    if (stateEntered == &chooseTargetState) {
        if (HeavyDroneMinibossAI* body = minibossAI()) body->Idle();
        if (EnemyWorld::ResolvePlayer(target)) {
            SetState(&distanceState);
            return;
        }
        StartJob(LoopAndDo([this] { return !EnemyWorld::ResolvePlayer(target); }, [] { return 0.0f; },
                           [] { return 1.0f; }, [this] { AcquireTarget(acquireTargetRange, true); },
                           [this] { SetState(&distanceState); }));
    } else if (stateEntered == &distanceState) {
        StartJob(LoopAndDo([this] { return EnemyWorld::ResolvePlayer(target) != nullptr; }, [] { return 0.0f; },
                           [] { return engine::Random::Shared().Range(1.0f, 4.0f); },
                           [this] {
                               HeavyDroneMinibossAI* self = minibossAI();
                               engine::Transform* at = EnemyWorld::PlayerTransform(EnemyWorld::ResolvePlayer(target));
                               if (!self || !at) return;
                               engine::Vec3 point;
                               const float d = KeepOff(engine::Random::Shared().Range(6.0f, 10.0f));
                               const engine::CameraComponent* camera = engine::CameraComponent::main();
                               const engine::Camera view = camera ? camera->ToCamera() : engine::Camera{};
                               if (self->GetViewedDistancePoint(at, d, point, camera ? &view : nullptr))
                                   self->SetNavDest(point);
                           },
                           [this] { SetState(&idleState); }));
        // The wait is worked out on entry, so health lost during it does not shorten it.
        StartJob(WaitThenDo(AttackWait(AttackPeriod()), [this] { SetState(&attackState); }));
    } else if (stateEntered == &attackState) {
        // The fail-safe first, then the attack, which runs on the body and ends the state itself.
        GeneralAIController::EnterState(stateEntered);
        if (state() != &attackState) return;
        // Unlike OnFinishedAttack, this keeps the target, so an attack that runs out of time leads
        // back to the same player if it still resolves. It also ends the state when StartAttack
        // finds no body.
        StartJob(WaitThenDo(kAttackTimeLimit, [this] { SetState(&idleState); }));
        StartAttack();
        return;
    }
    GeneralAIController::EnterState(stateEntered);
}
