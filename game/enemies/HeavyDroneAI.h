#pragma once
// The heavy drone's body: a slow flying gunship that moves by itself over the flying area. It
// cruises along right-angled legs, easing in and out of each, and sweeps its guns across a target:
// it turns through twice the angle to the target (90 to 270 degrees) while its muzzles fire a fixed
// number of shots in turn over the last three quarters of the turn. The cruise step and the sweep
// are callable pieces of their own, so a bigger drone can be built on them.
//
// Remote call received: "SyncedAttack" (Vec3 position, Quat orientation).
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "content/ContentRefs.h"
#include "enemies/GeneralAI.h"
#include "physics/RaycastHit.h"

class HeavyDroneAI : public GeneralAI {
public:
    static void RegisterRemoteCalls();
    static void Describe(engine::TypeBuilder<HeavyDroneAI>& t) {
        DescribeBody(t);
        t.Field("attackPrefab", &HeavyDroneAI::attackPrefab);
        t.Field("attackRotateSpeed", &HeavyDroneAI::attackRotateSpeed);
        t.Field("attackShots", &HeavyDroneAI::attackShots);
        t.Field("attackDamage", &HeavyDroneAI::attackDamage);
        t.Field("muzzles", &HeavyDroneAI::muzzles);
        t.Field("maxSpeed", &HeavyDroneAI::maxSpeed);
        t.Field("accel", &HeavyDroneAI::accel);
        t.Field("sweepSound", &HeavyDroneAI::sweepSound);
    }
    std::string_view TypeName() const override { return "HeavyDroneAI"; }

    // The speed rule's fixed values: units per second at most, and the easing rates (per second)
    // toward the remaining distance, toward rest at the point, and toward rest during a sweep.
    static constexpr float kTopSpeed = 4.0f;
    static constexpr float kCruiseEase = 2.0f;
    static constexpr float kStopEase = 8.0f;
    // The sweep's bounds in degrees, and the share of it before the first shot.
    static constexpr float kMinSweep = 90.0f;
    static constexpr float kMaxSweep = 270.0f;
    static constexpr float kQuietShare = 0.25f;

    // ---- Tunables.
    engine::TemplateRef attackPrefab;  // the projectile of each shot (an EnemyProjectile)
    float attackRotateSpeed = 60;      // degrees per second of the sweep's turn
    int attackShots = 8;               // shots per sweep
    int attackDamage = 0;              // passed to each projectile
    std::vector<engine::Handle<engine::GameObject>> muzzles; // used in turn, one per shot
    float maxSpeed = 0, accel = 0;     // kept for content; the speed rule uses the fixed values
    engine::SoundRef sweepSound;       // the guns spin up as a sweep begins: shots are coming

    // ---- Run-time state.
    engine::Vec3 targetPosition{0.0f}; // where it is heading
    bool pointToTarget = false;
    engine::Vec3 nextWanderDirection{0, 0, 1};
    std::array<engine::RaycastHit, 10> raycastHitsArray{};
    std::vector<engine::RaycastHit> raycastHitsSorted =
        ReservedList<engine::RaycastHit>(std::tuple_size_v<decltype(raycastHitsArray)>);
    engine::Vec3 vecToTarget{0.0f};
    engine::Quat rotToTarget{1, 0, 0, 0};
    std::array<int, 3> choices{1, 2, 3};        // quarter turns of the path
    std::array<float, 3> weights{5.0f, 1.0f, 5.0f};
    float speed = 0;         // units per second
    bool attacking = false;  // from the start of a sweep until the next leg is chosen
    int muzzleIndex = 0;
    int shots = 0; // fired in the current (or last) sweep

    // The sweep a target at signed angle `a` (degrees from the forward direction, positive to the
    // right) gets: its angle, clamped to [kMinSweep, kMaxSweep], and its turn direction (+1 right).
    struct SweepShape {
        float degrees;
        float direction;
    };
    static SweepShape SweepFor(float a) {
        return {std::clamp(std::abs(2.0f * a), kMinSweep, kMaxSweep), a >= 0 ? 1.0f : -1.0f};
    }

    // Picks the next leg; see the cpp for the rule.
    void SetNextTarget(int tries);
    bool AtTarget();
    void Idle();
    // Starts the sweep against `targetPlayer`; `onFinished` (may be empty) runs when it ends unless
    // the drone has died. Attack is the ordinary drone's: it reports to its controller.
    void Sweep(SinglePlayerNetworkedPlayer* targetPlayer, std::function<void()> onFinished);
    void Attack(SinglePlayerNetworkedPlayer* targetPlayer);
    // Fires one shot from the next muzzle in turn.
    void FireNextMuzzle();
    void SyncedAttack(engine::Vec3 position, engine::Quat orientation);
    // One frame of the cruise: the speed rule, the move and the turn toward the point.
    void Cruise(float dt);
    void AIMovement() override;

protected:
    void OnStart() override;

private:
    engine::Sequence SweepAsync(engine::Handle<SinglePlayerNetworkedPlayer> targetPlayer,
                                std::function<void()> onFinished);
};
