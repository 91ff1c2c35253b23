#pragma once
// The hamberder mini-boss's controller: wanders while a timer counts down to the next chain of
// leaps, walks after a player that keeps more than 12 units away, and hands the leaping to the body,
// which calls back when a chain is over.
#include "core/Handle.h"
#include "enemies/GeneralAIController.h"

class HamberderMinibossAI;

class HamberderMinibossAIController : public GeneralAIController {
public:
    static void Describe(engine::TypeBuilder<HamberderMinibossAIController>& t) { DescribeController(t); }
    std::string_view TypeName() const override { return "HamberderMinibossAIController"; }

    // Units: a target farther than this is walked after rather than wandered about.
    static constexpr float kDistanceRange = 12;

    State wanderState{"wander"};
    State distanceState{"distance"};
    State jumpState{"jump"};

    HamberderMinibossAI* minibossAI();
    void OnFinishedJump() { SetState(&wanderState); }

protected:
    void EnterState(State*& stateEntered) override;

private:
    void NewWanderDestination();
    engine::Handle<HamberderMinibossAI> minibossAI_;
};
