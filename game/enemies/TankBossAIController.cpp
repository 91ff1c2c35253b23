/*
 * Runs the tank boss as a cycle of states, with EnterState starting the jobs that lead from one to
 * the next. Idle passes straight on to target search, which leads to a spell of keeping distance.
 * A timer ends that spell and enters the attack state, where ChooseAttack picks from the menu of
 * the body's phase and StartAttack hands the pick to the body. The jobs look up the target and the
 * body again each time they run, so either may vanish between two steps.
 */
#include "enemies/TankBossAIController.h"

#include <span>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "enemies/EnemyWorld.h"
#include "enemies/TankBossAI.h"
#include "math/Random.h"
#include "services/Util.h"

namespace {
using A = TankBossAIController::Attack;
// Rows with fewer than five entries leave the rest of both arrays zero-filled, and zero is also
// Ram, so size must match the entries written. In the last row the weights add up to 4.25, giving
// Minions 0.25 / 4.25, about 6 percent.
const TankBossAIController::Menu kMenus[3] = {
    {{A::Circle, A::Basic}, {1, 1}, 2},
    {{A::Strafe, A::Ram}, {1, 1}, 2},
    {{A::Ram, A::Basic, A::Circle, A::Strafe, A::Minions}, {1, 1, 1, 1, 0.25f}, 5},
};
} // namespace

const TankBossAIController::Menu& TankBossAIController::MenuFor(int bossState) {
    // A phase outside 0 to 2 takes the nearest row, so 3 reads the last menu instead of running
    // off the array.
    return kMenus[std::clamp(bossState, 0, 2)];
}

TankBossAI* TankBossAIController::tankAI() {
    if (TankBossAI* body = tankAI_.Get()) return body;
    auto* body = dynamic_cast<TankBossAI*>(generalAI());
    // A body of another type casts to null; the handle then stays empty and the next call tries
    // the cast again.
    tankAI_ = engine::Handle<TankBossAI>(body);
    return body;
}

TankBossAIController::Attack TankBossAIController::ChooseAttack() {
    TankBossAI* body = tankAI();
    if (!body) return Attack::Basic;
    // Tested before the menu, so a new phase calls minions even where its menu has none.
    if (body->BossStateDidChange()) return Attack::Minions;
    const Menu& menu = MenuFor(body->GetBossState());
    const auto n = static_cast<size_t>(menu.size);
    return Util::WeightedChoice(std::span<const float>(menu.weights.data(), n),
                                std::span<const Attack>(menu.attacks.data(), n));
}

void TankBossAIController::StartAttack(Attack attack) {
    TankBossAI* body = tankAI();
    if (!body) return;
    SinglePlayerNetworkedPlayer* player = EnemyWorld::ResolvePlayer(target);
    switch (attack) {
    case Attack::Ram: body->DoRamAttack(player); break;
    case Attack::Basic: body->DoBasicAttack(player); break;
    case Attack::Circle: body->DoCircleAttack(); break;
    case Attack::Strafe: body->DoStrafeAttack(player); break;
    case Attack::Minions: body->DoMinionSpawn(player); break;
    }
}

void TankBossAIController::EnterState(State*& stateEntered) {
    if (stateEntered == &idleState) {
        SetState(&chooseTargetState);
        return;
    }
    // A target that still resolves is kept, skipping the search; otherwise one is sought each
    // second until found.
    if (stateEntered == &chooseTargetState) {
        if (EnemyWorld::ResolvePlayer(target)) {
            SetState(&distanceState);
            return;
        }
        StartJob(LoopAndDo([this] { return !EnemyWorld::ResolvePlayer(target); }, [] { return 0.0f; },
                           [] { return 1.0f; }, [this] { AcquireTarget(acquireTargetRange, true); },
                           [this] { SetState(&distanceState); }));
    } else if (stateEntered == &distanceState) {
        TankBossAI* body = tankAI();
        const float p = body ? body->DistanceScale() : 1.0f;
        StartJob(LoopAndDo([this] { return EnemyWorld::ResolvePlayer(target) != nullptr; }, [] { return 0.0f; },
                           [] { return engine::Random::Shared().Range(1.0f, 3.0f); },
                           [this] {
                               TankBossAI* self = tankAI();
                               engine::Transform* at = EnemyWorld::PlayerTransform(EnemyWorld::ResolvePlayer(target));
                               if (!self || !at) return;
                               // A scale of 1 gives k = 3 and a distance of 18 to 30 units; a
                               // scale of 0 gives 6 to 10.
                               const float k = 1 + 2 * self->DistanceScale();
                               engine::Vec3 point;
                               if (self->GetDistancePoint(at, k * engine::Random::Shared().Range(6.0f, 10.0f), point))
                                   self->SetNavDest(point);
                           },
                           [this] { SetState(&idleState); }));
        // The scale shortens only the part above 0.2 s: a period of 4 s at scale 0.5 waits 0.2 +
        // 3.8 * 0.5 = 2.1 s.
        StartJob(WaitThenDo(0.2f + (AttackPeriod() - 0.2f) * p, [this] { SetState(&attackState); }));
    } else if (stateEntered == &attackState) {
        // The attack runs on the body, which returns the controller to idle when it ends.
        const Attack attack = ChooseAttack();
        GeneralAIController::EnterState(stateEntered);
        // The base call may have moved to another state, in which case the attack must not start.
        if (state() == &attackState) StartAttack(attack);
        return;
    }
    GeneralAIController::EnterState(stateEntered);
}
