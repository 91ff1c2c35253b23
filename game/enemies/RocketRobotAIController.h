#pragma once
// The rocket robot's controller: wanders for a few seconds, then looks for a player within its short
// attack range; with a target (or the moment it is hit) it attacks, and walks again once the last
// rocket has left.
#include "core/Handle.h"
#include "enemies/GeneralAIController.h"

class RocketRobotAI;

class RocketRobotAIController : public GeneralAIController {
public:
    static void Describe(engine::TypeBuilder<RocketRobotAIController>& t) {
        DescribeController(t);
        t.Field("minimumWanderTime", &RocketRobotAIController::minimumWanderTime);
    }
    std::string_view TypeName() const override { return "RocketRobotAIController"; }

    float minimumWanderTime = 3; // game seconds of wandering before it searches

    State wanderState{"wander"};
    State attackState{"attack"};

    RocketRobotAI* rocketAI();
    // A hit makes it attack at once (unless it already is).
    void Damage(SinglePlayerNetworkedPlayer* damager, float damage) override;
    void OnFinishedAttack() { SetState(&idleState); }

protected:
    void EnterState(State*& stateEntered) override;

private:
    void NewWanderDestination();
    engine::Handle<RocketRobotAI> rocketAI_;
};
