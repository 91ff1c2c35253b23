#pragma once
// The turret's body: a stationary gun whose top turns toward its target. A shot is charged for
// 0.55 s (the muzzle effect plays meanwhile) and then leaves along the muzzle as it points at that
// moment. The charge runs on the body, not as a job, so it fires even when the controller has
// dropped the target meanwhile.
//
// Remote call received: "SyncedAttack" (Vec3 position, Quat orientation).
#include <array>
#include <vector>

#include "content/ContentRefs.h"
#include "enemies/GeneralAI.h"
#include "physics/RaycastHit.h"
#include "render/ParticleSystem.h"

class TurretAI : public GeneralAI {
public:
    static void RegisterRemoteCalls();
    static void Describe(engine::TypeBuilder<TurretAI>& t) {
        DescribeBody(t);
        t.Field("muzzle", &TurretAI::muzzle);
        t.Field("top", &TurretAI::top);
        t.Field("attackDamage", &TurretAI::attackDamage);
        t.Field("muzzleEffect", &TurretAI::muzzleEffect);
        t.Field("attackPrefab", &TurretAI::attackPrefab);
        t.Field("chargeSound", &TurretAI::chargeSound);
    }
    std::string_view TypeName() const override { return "TurretAI"; }

    // Game seconds from the start of the charge to the shot.
    static constexpr float kChargeTime = 0.55f;

    // ---- Tunables.
    engine::Handle<engine::GameObject> muzzle; // where shots leave
    engine::Handle<engine::GameObject> top;    // the rotating part
    int attackDamage = 0;                      // passed to each projectile
    engine::Handle<engine::ParticleSystem> muzzleEffect; // the charge-up, played with its children
    engine::TemplateRef attackPrefab;                    // an EnemyProjectile template
    engine::SoundRef chargeSound;                        // as the charge begins

    // ---- Run-time state.
    std::array<engine::RaycastHit, 10> raycastHitsArray{};
    std::vector<engine::RaycastHit> raycastHitsSorted =
        ReservedList<engine::RaycastHit>(std::tuple_size_v<decltype(raycastHitsArray)>);
    engine::Vec3 vecToTarget{0.0f};
    engine::Quat targetTopRotation{1, 0, 0, 0};
    bool charging = false; // between the start of a charge and its shot

    // Starts a charge; the shot follows kChargeTime later.
    void DoAttack();
    void SyncedAttack(engine::Vec3 position, engine::Quat orientation);
    // Turns the top toward the target; the turret itself never moves.
    void AIMovement() override;

protected:
    void OnStart() override;

private:
    engine::Sequence Charge();
};
