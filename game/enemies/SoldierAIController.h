#pragma once
// The soldier's controller: wanders until it finds the player, keeps a middle distance while it
// fires, and after a few seconds runs to the best free cover point near it. From cover it steps out
// sideways to where it can see the player, fires a burst and goes back. Hits drive it into cover;
// near death it flees. While it uses a cover piece it holds the piece's claim, so no other soldier
// takes the same piece; the claim is let go in every other state and at death.
#include "core/Handle.h"
#include "enemies/GeneralAIController.h"
#include "session/CoverPiece.h"
class SoldierAI;

class SoldierAIController : public GeneralAIController {
public:
    static void Describe(engine::TypeBuilder<SoldierAIController>& t) {
        DescribeController(t);
        t.Field("minCoverTime", &SoldierAIController::minCoverTime);
        t.Field("maxCoverTime", &SoldierAIController::maxCoverTime);
    }
    std::string_view TypeName() const override { return "SoldierAIController"; }

    // ---- Tunables.
    float minCoverTime = 2; // game seconds in cover between step-outs, lower bound
    float maxCoverTime = 4; // upper bound

    State fleeState{"flee"};
    State wanderState{"wander"};
    State distanceState{"distance"};
    State getCoverState{"getCover"};
    State inCoverState{"inCover"};
    State popOutState{"popOut"};

    SoldierAI* soldierAI();
    // The piece whose claim this soldier holds, or nullptr.
    CoverPiece* curCoverPiece() const { return curCoverPiece_.Get(); }

    // Releases the claim on the current piece, makes `cp` current and claims it (when not null).
    void SetCoverPiece(CoverPiece* cp);
    // Uniform in [minCoverTime, maxCoverTime], game seconds.
    float CoverPopPeriod();

    void Damage(SinglePlayerNetworkedPlayer* damager, float damage) override;
    void OnDie() override;

protected:
    void EnterState(State*& stateEntered) override;
    void OnDestroy() override;

private:
    void NewWanderDestination();
    SinglePlayerNetworkedPlayer* Target();

    engine::Handle<SoldierAI> soldierAI_;
    engine::Handle<CoverPiece> curCoverPiece_;
};
