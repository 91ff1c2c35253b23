#pragma once
// The rocket robot's body: a walker with a rack of rockets. Its attack stops it, turns it toward the
// target, opens the rack and fires the rockets one after another while it slowly tracks the
// target, then closes the rack. The attack runs on the body, not as a job of the controller.
//
// Remote calls received: "SyncedOpenClose" (bool open) and "SyncedShot" (Vec3 position, Quat orientation).
#include <array>
#include <vector>

#include "content/ContentRefs.h"
#include "enemies/GeneralAI.h"
#include "physics/RaycastHit.h"

class RocketRobotAI : public GeneralAI {
public:
    static void RegisterRemoteCalls();
    static void Describe(engine::TypeBuilder<RocketRobotAI>& t) {
        DescribeBody(t);
        t.Field("attackRange", &RocketRobotAI::attackRange);
        t.Field("attackDamage", &RocketRobotAI::attackDamage);
        t.Field("attackPrefab", &RocketRobotAI::attackPrefab);
        t.Field("rockets", &RocketRobotAI::rockets);
        t.Field("perRocketPeriod", &RocketRobotAI::perRocketPeriod);
        t.Field("attackRotateSpeed", &RocketRobotAI::attackRotateSpeed);
        t.Field("rack", &RocketRobotAI::rack);
        t.Field("openSound", &RocketRobotAI::openSound);
    }
    std::string_view TypeName() const override { return "RocketRobotAI"; }

    // Game seconds of the turn toward the target and of the rack opening.
    static constexpr float kTurnTime = 0.4f;
    static constexpr float kOpenTime = 0.5f;

    // ---- Tunables.
    float attackRange = 6;                               // units, radius of the target search
    int attackDamage = 0;                                // passed to each rocket
    engine::TemplateRef attackPrefab;                    // a RocketProjectile template
    std::vector<engine::Handle<engine::GameObject>> rockets; // on the rack; each marks where one leaves
    float perRocketPeriod = 0;                           // game seconds between rockets
    float attackRotateSpeed = 30;                        // degrees per second while firing
    engine::Handle<engine::GameObject> rack;             // the rack's lid, raised while "FireRocket" holds
    engine::SoundRef openSound;                          // the rack opening: rockets are coming

    // ---- Run-time state.
    std::array<engine::RaycastHit, 10> raycastHitsArray{};
    std::vector<engine::RaycastHit> raycastHitsSorted =
        ReservedList<engine::RaycastHit>(std::tuple_size_v<decltype(raycastHitsArray)>);
    bool moving = false;
    bool attacking = false; // from the start of an attack to its end
    bool rackOpen = false;

    void SyncedOpenClose(bool open);
    // Starts the attack on the body.
    void DoAttack(SinglePlayerNetworkedPlayer* target);
    void SyncedShot(engine::Vec3 position, engine::Quat orientation);
    void Animate(engine::Vec3 velocity, float angularVelocity) override;

protected:
    void OnStart() override;

private:
    // Opens the rack, fires the rockets while tracking, closes it.
    engine::Sequence RackAttack(engine::Handle<SinglePlayerNetworkedPlayer> target);
    engine::Sequence Track(engine::Handle<SinglePlayerNetworkedPlayer> target, float seconds);
    void OpenClose(bool open);
};
