#pragma once
// The tank's controller: finds the player, keeps its distance (closer as its health falls) while
// it waits for the next attack, then picks an attack from its phase's menu. Every phase change is
// answered by a minion call at the next attack.
#include <array>

#include "core/Handle.h"
#include "enemies/GeneralAIController.h"

class TankBossAI;

class TankBossAIController : public GeneralAIController {
public:
    static void Describe(engine::TypeBuilder<TankBossAIController>& t) { DescribeController(t); }
    std::string_view TypeName() const override { return "TankBossAIController"; }

    enum class Attack { Ram = 0, Basic = 1, Circle = 2, Strafe = 3, Minions = 4 };
    // The menu of each phase with its weights (Util::WeightedChoice over them).
    struct Menu {
        std::array<Attack, 5> attacks;
        std::array<float, 5> weights;
        int size;
    };
    static const Menu& MenuFor(int bossState);

    State chooseTargetState{"chooseTarget"};
    State distanceState{"distance"};
    State attackState{"attack"};

    TankBossAI* tankAI();
    // The attack the next choice makes for the body's present phase (a phase change first asks for
    // minions).
    Attack ChooseAttack();

protected:
    void EnterState(State*& stateEntered) override;

private:
    void StartAttack(Attack attack);
    engine::Handle<TankBossAI> tankAI_;
};
