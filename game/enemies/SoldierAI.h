#pragma once
// The shooter body of the grunt and the soldier: legs that turn toward the direction of motion, a
// body that turns toward its target while it can see it, and shots fired by the "shoot" events of
// its firing animations. Remote call received: "SyncedAttack" (Vec3 position, Quat orientation).
#include <array>
#include <vector>

#include "content/ContentRefs.h"
#include "enemies/GeneralAI.h"
#include "physics/RaycastHit.h"

class SoldierAI : public GeneralAI {
public:
    static void RegisterRemoteCalls();
    template <typename T> static void DescribeShooter(engine::TypeBuilder<T>& t) {
        DescribeBody(t);
        t.Field("attackPrefab", &SoldierAI::attackPrefab);
        t.Field("attackDamage", &SoldierAI::attackDamage);
        t.Field("upperBody", &SoldierAI::upperBody);
        t.Field("lowerBody", &SoldierAI::lowerBody);
        t.Field("muzzle", &SoldierAI::muzzle);
    }
    static void Describe(engine::TypeBuilder<SoldierAI>& t) { DescribeShooter(t); }
    std::string_view TypeName() const override { return "SoldierAI"; }

    // ---- Tunables.
    engine::TemplateRef attackPrefab; // an EnemyProjectile template
    int attackDamage = 0;
    engine::Handle<engine::GameObject> upperBody;
    engine::Handle<engine::GameObject> lowerBody;
    engine::Handle<engine::GameObject> muzzle;

    // ---- Run-time state.
    bool aimAtTarget = true;          // turn toward the target and check whether it is in sight
    bool ignoreAimOcclusions = false; // keep aiming while the target is out of sight
    float lastTargetVisibleTime = 0;  // game seconds
    std::array<engine::RaycastHit, 10> raycastHitsArray{};
    std::vector<engine::RaycastHit> raycastHitsSorted =
        ReservedList<engine::RaycastHit>(std::tuple_size_v<decltype(raycastHitsArray)>);
    engine::Vec3 vecToTarget{0.0f};
    engine::Quat lowerBodyRotation{1, 0, 0, 0};
    float smoothMoveSpeed = 0;
    float moveSpeed = 0;                 // signed fraction of full walking speed; negative walking backwards
    float nextTargetVisibilityCheck = 0; // game seconds
    float nextAttackTime = 0;            // game seconds; the soldier's burst cool-down

    void Attack(std::string_view id) override;
    void SyncedAttack(engine::Vec3 position, engine::Quat orientation);
    // The soldier's attack: a "BurstShot" with a 1-second cool-down when facing a visible target.
    virtual void DoAttack(SinglePlayerNetworkedPlayer* target);
    void AIMovement() override;
    void Animate(engine::Vec3 velocity, float angularVelocity) override;

protected:
    // Facing the visible target within 15 degrees, from the muzzle and from the body.
    bool CanShoot(SinglePlayerNetworkedPlayer* target);
    engine::Vec3 MuzzlePosition();
};
