#pragma once
// The wasp's controller: picks a charge line to the player or a wander hop, flies the hop, warns
// and charges, and runs the minion fly-in when a boss drops the wasp in.
#include "core/Handle.h"
#include "enemies/GeneralAIController.h"

class WaspAI;

class WaspAIController : public GeneralAIController {
public:
    static void Describe(engine::TypeBuilder<WaspAIController>& t) {
        DescribeController(t);
        t.Field("attackWarnPeriod", &WaspAIController::attackWarnPeriod);
    }
    std::string_view TypeName() const override { return "WaspAIController"; }

    float attackWarnPeriod = 2; // game seconds of the defensive hover before a charge

    State chooseTargetState{"chooseTarget"};
    State moveToTargetState{"moveToTarget"};
    State attackState{"attack"};
    State minionSpawnState{"minionSpawn"};

    float nextAttackTime = 0; // game seconds before which it does not look for a target

    WaspAI* waspAI();
    // A hit while choosing turns into a charge at the attacker when the line allows one.
    void Damage(SinglePlayerNetworkedPlayer* damager, float damage) override;
    void DoMinionSpawn() { SetState(&minionSpawnState); }
    void OnFinishedMinionSpawn() { SetState(&idleState); }

protected:
    void EnterState(State*& stateEntered) override;

private:
    engine::Handle<WaspAI> waspAI_;
};
