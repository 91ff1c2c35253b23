#pragma once
// The grunt's controller: wanders until the player comes within its search radius, aims for half a
// second, fires one shot and wanders again; once hurt enough it retreats to safe points while it
// keeps shooting, and comes back 4 s after the last hit.
#include "enemies/GeneralAIController.h"

class GruntAI;

class GruntAIController : public GeneralAIController {
public:
    static void Describe(engine::TypeBuilder<GruntAIController>& t) { DescribeController(t); }
    std::string_view TypeName() const override { return "GruntAIController"; }

    State fleeState{"flee"};
    State wanderState{"wander"};
    State aimState{"aim"};
    State attackState{"attack"};

    GruntAI* gruntAI();

    // Flees (restarting the flight) once recentDamage passes 1.3.
    void Damage(SinglePlayerNetworkedPlayer* damager, float damage) override;

protected:
    void EnterState(State*& stateEntered) override;

private:
    void NewWanderDestination();
    engine::Handle<GruntAI> gruntAI_;
};
