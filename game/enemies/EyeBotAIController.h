#pragma once
// The eye bot's controller: wanders and walks the room's patrol route, notices the player within its
// search radius even through walls, warns with its beam, fires once and forgets the target, so each
// shot needs a new search.
#include "core/Handle.h"
#include "enemies/GeneralAIController.h"

class EyeBotAI;

class EyeBotAIController : public GeneralAIController {
public:
    static void Describe(engine::TypeBuilder<EyeBotAIController>& t) {
        DescribeController(t);
        t.Field("minPostAttackDelay", &EyeBotAIController::minPostAttackDelay);
        t.Field("maxPostAttackDelay", &EyeBotAIController::maxPostAttackDelay);
    }
    std::string_view TypeName() const override { return "EyeBotAIController"; }

    // ---- Tunables.
    float minPostAttackDelay = 1; // game seconds of pause after a shot, lower bound
    float maxPostAttackDelay = 1; // upper bound

    State wanderState{"wander"};
    State patrolState{"patrol"};
    State warnState{"warn"};
    State attackState{"attack"};

    // ---- Run-time state.
    engine::Handle<engine::GameObject> curPatrolNode; // the node being walked to
    bool patrolForward = false;                       // direction along the route

    EyeBotAI* eyeBotAI();
    // The warning is over: fire, when still warning.
    void OnFinishedWarning() {
        if (state_ == &warnState) SetState(&attackState);
    }

protected:
    void EnterState(State*& stateEntered) override;

private:
    void Wander(float distance);
    void StartSearch();

    engine::Handle<EyeBotAI> eyeBotAI_;
};
