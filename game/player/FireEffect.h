#pragma once
// The fire controller on the character: while the trigger is held it fires one volley per attack
// period from the character's muzzles (alternating with two), spends one round per volley, and
// hands each bullet its damage, range, critical flag, piercing, chaining and ricochet. Statistics and
// the magazine come from the right-hand weapon.
#include <cstdint>
#include <string_view>
#include <vector>

#include "content/ContentRefs.h"
#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "core/Sequence.h"
#include "math/Types.h"
#include "physics/RaycastHit.h"

namespace engine {
class GameObject;
class Transform;
} // namespace engine
class IAttacker;
class Weapon;

class FireEffect : public engine::Component {
public:
    static constexpr int kHitBufferSize = 10;
    static constexpr int kWarmUpBullets = 10;

    engine::TemplateRef bullet;                          // the bullet template (a BulletTracer)
    engine::Handle<engine::GameObject> attackOrigin;     // the first muzzle added
    std::vector<engine::Handle<engine::GameObject>> attackOrigins; // right hand first, left second
    int32_t attackOriginIndex = 0;                       // muzzle of the next volley
    engine::Handle<Weapon> weapon;                       // the right-hand weapon
    bool isAuthority = true;                             // bullets fired with it deal damage
    bool isPlaying = false;                              // the trigger is held
    bool doingAttack = false;
    float nextAttack = 0;                                // game time of the earliest next volley
    float shootStartTime = 0, lastShootTime = 0, castStartTime = 0, totalCastTime = 0; // game seconds

    // The display's ammunition wiggle; set by the heads-up display (nothing happens while unset).
    static inline void (*AmmoWiggle)() = nullptr;

    static void Describe(engine::TypeBuilder<FireEffect>& t);
    std::string_view TypeName() const override { return "FireEffect"; }

    // Appended unless already listed; the first one added also becomes attackOrigin.
    void AddAttackOrigin(engine::GameObject* origin);
    void AddAttackOrigin(engine::Transform& origin);
    // Not firing and the earliest next volley has come.
    bool CanStart() const;
    void StartEffect();
    void StopEffect();
    // The weapon's attack period, 0.1 s without a weapon.
    float AttackPeriod() const;
    bool IsPlaying() const { return isPlaying; }
    bool DoingAttack() const { return doingAttack; }

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    IAttacker* Attacker();
    engine::Sequence Volley();
    void FireBullet(engine::Vec3 position, engine::Quat rotation, int32_t damage, IAttacker* attacker);

    engine::RaycastHit raycastHitsArray[kHitBufferSize];
    std::vector<engine::RaycastHit> raycastHitsSorted;
    IAttacker* attacker_ = nullptr;
    engine::Handle<engine::Component> attackerLife_; // attacker_ as a component, to know it still lives
    bool warmedUp_ = false;
};
