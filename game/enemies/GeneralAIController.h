#pragma once
// Common base of every enemy controller: the states every enemy has ("intro", "idle", "dead"),
// target acquisition among the player characters, a decaying memory of recent damage, the random
// spacing between attacks, and the two sequence builders the enemy kinds make their behaviour of.
//
// An enemy kind creates its own states as members, overrides EnterState to start the entered
// state's jobs (StartJob), and calls this EnterState last.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "content/TypeBuilder.h"
#include "core/Handle.h"
#include "core/Sequence.h"
#include "enemies/SimpleFSM.h"

namespace engine {
class Collider;
}
class GeneralAI;
class SinglePlayerNetworkedPlayer;

class GeneralAIController : public SimpleFSM {
public:
    GeneralAIController();

    static void Describe(engine::TypeBuilder<GeneralAIController>& t) { DescribeController(t); }
    // The tunables every controller has; call from each kind's Describe.
    template <typename T> static void DescribeController(engine::TypeBuilder<T>& t) {
        t.Field("movementSpeed", &GeneralAIController::movementSpeed);
        t.Field("acquireTargetRange", &GeneralAIController::acquireTargetRange);
        t.Field("minAttackSpacing", &GeneralAIController::minAttackSpacing);
        t.Field("maxAttackSpacing", &GeneralAIController::maxAttackSpacing);
    }
    std::string_view TypeName() const override { return "GeneralAIController"; }

    // ---- Tunables (normally set on each enemy template).
    float movementSpeed = 1;      // units per second, handed to the body when first active
    float acquireTargetRange = 5; // units, radius of the target search
    float minAttackSpacing = 2;   // game seconds, lower bound of the pause between attacks
    float maxAttackSpacing = 4;   // game seconds, upper bound

    // ---- Run-time state.
    std::string stateName; // name of the state last entered, for inspection
    engine::Handle<SinglePlayerNetworkedPlayer> target;
    float lastTargetChange = 0; // game seconds of the last accepted target change
    float lastDamageTime = 0;   // game seconds of the last damage taken
    float recentDamage = 0;     // rises by each hit, decays by 0.2 per second, never below 0

    // Declared before the kinds' own states would be: they live as long as the controller.
    State introState{"intro"};
    State idleState{"idle"};
    State deadState{"dead"};

    // Reusable result buffer of the target search (at most 10 colliders are considered).
    std::array<engine::Collider*, 10> playerColliders{};

    // The body on the same object, looked up on first use and cached.
    GeneralAI* generalAI();

    // ---- Operations, in the order the kinds use them.
    // Called by the body when a hit leaves the enemy alive: switches target (within the 3-second
    // rule) and remembers the damage. Kinds override it to react, calling this first.
    virtual void Damage(SinglePlayerNetworkedPlayer* damager, float damage);
    virtual void OnFlee() {}
    // Clears the target; kinds extend it (cover pieces and the like).
    virtual void OnDie();

    void KillAllJobs();
    // Nearest player character within `radius` of the controller (in line of sight unless
    // `ignoreOcclusions`); becomes the target (forced) when found, else the target stays.
    void AcquireTarget(float radius, bool ignoreOcclusions);
    // A change to another player is refused within 3 s of the last accepted one unless `force`;
    // nullptr always clears (without touching lastTargetChange).
    void SetTarget(SinglePlayerNetworkedPlayer* newTarget, bool force);
    bool IsTargetVisible();
    void ClearTarget() { SetTarget(nullptr, false); }
    void Die() { SetState(&deadState); }
    // Uniform in [minAttackSpacing, maxAttackSpacing], game seconds.
    float AttackPeriod();
    void OnFinishedIntro() { SetState(&idleState); }

    // Waits Util::WaitForSeconds(waitTime, 1) (exact below 1 s, whole seconds, halves to even,
    // above), then runs `action` once.
    engine::Sequence WaitThenDo(float waitTime, std::function<void()> action);
    // One frame, initialDelay() seconds, then while loopCondition(): loopAction, one frame,
    // loopDelay() seconds; finalAction once the condition fails. Delays are drawn anew each time.
    engine::Sequence LoopAndDo(std::function<bool()> loopCondition, std::function<float()> initialDelay,
                               std::function<float()> loopDelay, std::function<void()> loopAction,
                               std::function<void()> finalAction);
    // Wraps `sequence` in a job that starts at once on the shared host and belongs to the current
    // state (killed when it is left). Returns the job.
    std::shared_ptr<Job> StartJob(engine::Sequence sequence);

protected:
    void EnterState(State*& stateEntered) override;
    void ExitState(State*& stateExited) override;
    void OnEnable() override;
    void OnStart() override;
    void OnFrame() override;

private:
    engine::Handle<GeneralAI> generalAI_;
};
