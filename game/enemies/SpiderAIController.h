#pragma once
// The spider's controller: wanders, and once it has a target it can reach in a straight line on the
// navigation mesh (or is hit while wandering) curls up, rolls at it, uncurls, pauses and wanders
// again. It forgets its target every time it starts wandering.
#include "core/Handle.h"
#include "enemies/GeneralAIController.h"

class SpiderAI;

class SpiderAIController : public GeneralAIController {
public:
    static void Describe(engine::TypeBuilder<SpiderAIController>& t) { DescribeController(t); }
    std::string_view TypeName() const override { return "SpiderAIController"; }

    State wanderState{"wander"};
    State ballState{"ball"};
    State rollState{"roll"};
    State unballState{"unball"};

    SpiderAI* spiderAI();

    // A hit while wandering turns the spider on its damager and, when it can roll straight there,
    // starts the roll.
    void Damage(SinglePlayerNetworkedPlayer* damager, float damage) override;
    // The body's roll has ended.
    void OnFinishedRoll() { SetState(&unballState); }

protected:
    void EnterState(State*& stateEntered) override;

private:
    void NewWanderDestination();
    // With a target the spider can roll straight at: sets the roll up and curls ("ball").
    bool TryRoll();

    engine::Handle<SpiderAI> spiderAI_;
};
