#pragma once
// The heavy drone's controller: hovers a moment, cruises a leg or, with a player in its search
// radius, sweeps its guns across them, then rests for an attack period before it looks again.
#include "core/Handle.h"
#include "enemies/GeneralAIController.h"

class HeavyDroneAI;

class HeavyDroneAIController : public GeneralAIController {
public:
    static void Describe(engine::TypeBuilder<HeavyDroneAIController>& t) { DescribeController(t); }
    std::string_view TypeName() const override { return "HeavyDroneAIController"; }

    // Game seconds the "attack" state lasts at most, should a sweep not end it.
    static constexpr float kAttackTimeLimit = 5.0f;

    State chooseTargetState{"chooseTarget"};
    State moveToTargetState{"moveToTarget"};
    State attackState{"attack"};

    float nextAttackTime = 0; // game seconds before which it does not look for a target

    HeavyDroneAI* heavyDroneAI();
    // The sweep is over: idle, a rest of an attack period, and the target forgotten.
    void OnFinishedAttack();

protected:
    void EnterState(State*& stateEntered) override;

private:
    // Looks for a player unless resting; true with a target.
    bool Search();
    engine::Handle<HeavyDroneAI> heavyDroneAI_;
};
