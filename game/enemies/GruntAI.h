#pragma once
// The grunt's body: the shooter body with a single shot and no cool-down of its own (its controller
// spaces the attacks).
#include "enemies/SoldierAI.h"

class GruntAI : public SoldierAI {
public:
    static void Describe(engine::TypeBuilder<GruntAI>& t) { DescribeShooter(t); }
    std::string_view TypeName() const override { return "GruntAI"; }

    // A "SingleShot" when facing the visible target within 15 degrees.
    void DoAttack(SinglePlayerNetworkedPlayer* target) override;
};
