#pragma once
// The hamberder's controller: wanders for a few seconds, then leaps at a player within its attack
// range, and wanders again once it has landed and recovered.
#include "core/Handle.h"
#include "enemies/GeneralAIController.h"

class HamberderAI;

class HamberderAIController : public GeneralAIController {
public:
    template <typename T> static void DescribeHopperController(engine::TypeBuilder<T>& t) {
        DescribeController(t);
        t.Field("minimumWanderTime", &HamberderAIController::minimumWanderTime);
    }
    static void Describe(engine::TypeBuilder<HamberderAIController>& t) { DescribeHopperController(t); }
    std::string_view TypeName() const override { return "HamberderAIController"; }

    float minimumWanderTime = 3; // game seconds of wandering before it searches

    State wanderState{"wander"};
    State jumpState{"jump"};

    HamberderAI* hamberderAI();
    void OnFinishedJump() { SetState(&wanderState); }

protected:
    void EnterState(State*& stateEntered) override;

private:
    void NewWanderDestination();
    // With a target in range: sets the leap up and jumps. True when it did.
    bool TryJump();
    engine::Handle<HamberderAI> hamberderAI_;
};
