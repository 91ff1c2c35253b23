#pragma once
// The turret's controller: searches for a player in sight, then tracks it and fires a charged shot
// every attack period while it stays in sight and within attackRange; once the target is behind
// cover it is dropped (checked every second) and the search begins again.
#include "core/Handle.h"
#include "enemies/GeneralAIController.h"

class TurretAI;

class TurretAIController : public GeneralAIController {
public:
    static void Describe(engine::TypeBuilder<TurretAIController>& t) {
        DescribeController(t);
        t.Field("minInitialAttackDelay", &TurretAIController::minInitialAttackDelay);
        t.Field("maxInitialAttackDelay", &TurretAIController::maxInitialAttackDelay);
        t.Field("attackRange", &TurretAIController::attackRange);
    }
    std::string_view TypeName() const override { return "TurretAIController"; }

    // ---- Tunables.
    float minInitialAttackDelay = 0; // game seconds before the first shot at a new target, lower bound
    float maxInitialAttackDelay = 0; // upper bound
    float attackRange = 7;           // units: the target must be nearer than this to be fired at

    State searchState{"search"};
    State attackState{"attack"};

    TurretAI* turretAI();
    // Uniform in [minInitialAttackDelay, maxInitialAttackDelay].
    float InitialAttackDelay();

protected:
    void EnterState(State*& stateEntered) override;

private:
    engine::Handle<TurretAI> turretAI_;
};
