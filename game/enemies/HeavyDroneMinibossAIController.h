#pragma once
// The heavy-drone mini-boss's controller: finds the player, keeps its distance (closer as its health
// falls) while it waits for the next attack (sooner as its health falls), then draws an attack —
// sweep, strafe or volley — and hands it to the body. A sweep or strafe that cannot start (no clear
// line to the player, no room to strafe) becomes a volley, which always starts.
#include <array>

#include "core/Handle.h"
#include "enemies/GeneralAIController.h"

class HeavyDroneMinibossAI;

class HeavyDroneMinibossAIController : public GeneralAIController {
public:
    static void Describe(engine::TypeBuilder<HeavyDroneMinibossAIController>& t) { DescribeController(t); }
    std::string_view TypeName() const override { return "HeavyDroneMinibossAIController"; }

    enum class Attack { Sweep = 0, Strafe = 1, Volley = 2 };
    // The draw (Util::WeightedChoice): the same at every health; the attacks themselves escalate.
    static constexpr std::array<Attack, 3> kAttacks{Attack::Sweep, Attack::Strafe, Attack::Volley};
    static constexpr std::array<float, 3> kWeights{1.0f, 2.0f, 1.5f};
    // Game seconds the "attack" state lasts at most, should an attack not end it.
    static constexpr float kAttackTimeLimit = 10.0f;

    State chooseTargetState{"chooseTarget"};
    State distanceState{"distance"};
    State attackState{"attack"};

    Attack lastAttack = Attack::Volley; // the attack the last "attack" state started

    HeavyDroneMinibossAI* minibossAI();
    // (HealthPercentage - 25) / 75 clamped to [0, 1] of the body (1 without one).
    float DistanceScale();
    // Units it keeps off the player for a drawn base distance `d`: (1 + 2q) d.
    float KeepOff(float d);
    // Game seconds it waits in "distance" before attacking, for a drawn attack period.
    float AttackWait(float attackPeriod);
    // One draw of the attack table.
    static Attack ChooseAttack();
    // Idle, and the target forgotten: the next "chooseTarget" looks again.
    void OnFinishedAttack();

protected:
    void EnterState(State*& stateEntered) override;

private:
    // Draws an attack and starts it; a sweep or strafe that cannot start becomes a volley.
    void StartAttack();
    engine::Handle<HeavyDroneMinibossAI> minibossAI_;
};
