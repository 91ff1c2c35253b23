#pragma once
// The body of every enemy: health and regenerating shields, damage and death with drops,
// registration with its room and the collider registry, movement along its navigation agent,
// contact damage, the introduction hooks, and the geometric queries the controllers use. Each kind
// derives its body from this and pairs it with a GeneralAIController subclass on the same object.
//
// Remote calls received: "Damage" (NetPlayer damager, int damage, bool crit) and "Die" (NetPlayer).
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "content/ContentRefs.h"
#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "core/Sequence.h"
#include "enemies/IEnemy.h"
#include "math/Types.h"
#include "net/NetPlayer.h"
#include "player/IAttacker.h"

namespace engine {
class AnimationController;
class Collider;
class NavAgent;
} // namespace engine
class CoverPiece;
class EnemyAnimatorShim;
class EnemyUI;
class GeneralAIController;
class LevelRoom;

// An empty list with room set aside: the kinds' scratch lists are sized when the body is made (ahead
// of the level), not when it first wakes in a room.
template <typename T> std::vector<T> ReservedList(size_t capacity) {
    std::vector<T> list;
    list.reserve(capacity);
    return list;
}

class GeneralAI : public engine::Component, public IEnemy, public IAttacker {
public:
    GeneralAI() { colliders_.reserve(8); } // made before play; filled when it first wakes

    // The remote calls of the body; called once by the content registration.
    static void RegisterRemoteCalls();
    static void Describe(engine::TypeBuilder<GeneralAI>& t) { DescribeBody(t); }
    template <typename T> static void DescribeBody(engine::TypeBuilder<T>& t) {
        t.Field("uiJoint", &GeneralAI::uiJoint);
        t.Field("enemyUIPrefab", &GeneralAI::enemyUIPrefab);
        t.Field("enemyType", &GeneralAI::enemyType);
        t.Field("difficulty", &GeneralAI::difficulty);
        t.Field("navGroup", &GeneralAI::navGroup);
        t.Field("startingHealth", &GeneralAI::startingHealth);
        t.Field("startingShields", &GeneralAI::startingShields);
        t.Field("shieldRegenRate", &GeneralAI::shieldRegenRate);
        t.Field("timeBeforeShieldRegen", &GeneralAI::timeBeforeShieldRegen);
        t.Field("shieldTier", &GeneralAI::shieldTier);
        t.Field("preferredGroupEnemies", &GeneralAI::preferredGroupEnemies);
        t.Field("groupingProbability", &GeneralAI::groupingProbability);
        t.Field("healthDropProbability", &GeneralAI::healthDropProbability);
        t.Field("critHitSound", &GeneralAI::critHitSound);
        t.Field("deathSounds", &GeneralAI::deathSounds);
        t.Field("extraDeathSoundTimes", &GeneralAI::extraDeathSoundTimes);
        t.Field("hurtSound", &GeneralAI::hurtSound);
    }
    std::string_view TypeName() const override { return "GeneralAI"; }

    // ---- Tunables.
    engine::Handle<engine::GameObject> uiJoint; // health bar anchor and shield-number spot; none: the body
    engine::TemplateRef enemyUIPrefab;          // health bar template (EnemyUI)
    E_ENEMY_TYPE enemyType = E_ENEMY_TYPE::ELITE;
    float difficulty = 0; // sums into the room's total difficulty
    E_NAV_GROUP navGroup = E_NAV_GROUP::SMALL;
    int startingHealth = 100;
    float startingShields = 0;       // 0: no shields
    float shieldRegenRate = 0.1f;    // ramp of the regeneration rate, per second (rate stops at 5)
    float timeBeforeShieldRegen = 5; // game seconds after the last hit
    int shieldTier = 0;              // colour tier of the shield bar
    std::vector<E_ENEMY_TYPE> preferredGroupEnemies;
    float groupingProbability = 0;   // [0, 1]
    float healthDropProbability = 0; // [0, 1]
    engine::SoundRef critHitSound;
    std::vector<engine::SoundRef> deathSounds;
    std::vector<float> extraDeathSoundTimes; // seconds after the first death sound
    engine::SoundRef hurtSound;              // a hit that takes health and leaves the body alive

    // ---- Run-time state.
    engine::Handle<LevelRoom> room;
    int health = 0;
    float shields = 0;
    engine::Handle<EnemyUI> enemyUI;
    bool dead = false;
    engine::Vec3 lastPosition{0.0f};
    engine::Vec3 lastForward{0.0f};
    engine::Vec3 velocity{0.0f};
    float angularVelocity = 0;     // degrees per second about the up axis
    bool overrideMovement = false; // kinds set it during moves of their own (rolls, jumps, charges)
    float curShieldRegenRate = 0;  // shield fractions per second
    float nextShieldRegenTime = 0; // game seconds
    int nearbyLayerMask = -1;      // projectile purge mask; -1 until first used
    std::array<engine::Collider*, 10> nearbyProjectileColliders{};
    bool doingIntro = false;
    float nextHurtSound = 0; // game seconds: a burst of hits makes one sound, not one per bullet
    // Kept for reuse (a boss's called minions): at the end of its death it is deactivated instead of
    // destroyed, and woken again by its keeper.
    bool kept = false;

    // ---- Cached lookups (first use).
    engine::NavAgent* navAgent();
    // Every collider on the object and its children, inactive ones included.
    const std::vector<engine::Handle<engine::Collider>>& colliders();
    GeneralAIController* aiController();

    // ---- IEnemy / IAttacker.
    void Register() override;
    void Deregister() override;
    engine::NetworkView* GetNetworkView() override;
    void Damage(const engine::NetPlayer& damager, int damage, bool crit) override;
    void Attack(std::string_view id) override;
    engine::Transform* GetTransform() override { return &transform(); }
    E_NAV_GROUP GetNavGroup() override { return navGroup; }
    void DoContactDamage(SinglePlayerNetworkedPlayer* player, int damage) override;
    engine::GameObject* GetGameObject() override { return &gameObject(); }
    E_ENEMY_TYPE GetEnemyType() override { return enemyType; }
    float GetDifficulty() override { return difficulty; }
    E_ENEMY_TYPE GetGroupEnemyType() override;
    bool DoingIntro() override { return doingIntro; }
    void EndIntro() override;
    void DoIntroStuff() override;
    bool IsDead() override { return health <= 0; }
    bool IsEnemy() override { return true; }
    void DoAttackAnimation(bool /*right*/) override {}

    // ---- Overridable body operations.
    virtual float DamageReduction() { return 0; } // [0, 1]
    virtual bool TakesDamage() { return true; }
    virtual void SetUpUI();
    // The one-time set-up of a body (health bar, shadow, hit flash, the colliders' first states); run
    // by its first start, or earlier by whoever makes the body ahead of need. Later calls do nothing.
    virtual void Prewarm();
    // Undoes a death (colliders, health bar, animation, movement state) so that a kept body can be
    // woken again; nothing for a living body. Its next start refills health and registers it.
    void Revive();
    // 100 while shields remain, else health as a percentage of startingHealth, [0, 100].
    virtual float HealthPercentage();
    virtual void Die(const engine::NetPlayer& damager);
    virtual void PlayDeathSounds();
    virtual void Animate(engine::Vec3 velocity, float angularVelocity);
    // Follows the navigation agent (the agent does not move the object itself).
    virtual void AIMovement();
    virtual engine::Sequence DoIntroStuffAsync();

    // ---- Health bar relays.
    void TriggerUIIntro();
    void FinishUIIntro();

    // ---- Animation parameters of the first animation controller among the children; a model
    // without one takes them on its EnemyAnimatorShim (its listed clip events); neither: ignored.
    engine::AnimationController* animator();
    void SetAnimTrigger(std::string_view name);
    void SetAnimFloat(std::string_view name, float value);
    void SetAnimBool(std::string_view name, bool value);

    // ---- Navigation and geometry (world space).
    void SetNavDest(engine::Vec3 point);
    void ClearNav();
    void SetNavSpeed(float speed);
    bool IsOnNavTarget();
    bool CanNavStraightTo(engine::Transform* target);
    bool InRange(engine::Transform* target, float range);
    // Both points at height 1; a 0.1-radius sphere cast each way against the occluders.
    bool IsOccluded(engine::Vec3 start, engine::Vec3 end);
    bool IsOccluded(engine::Vec3 start, engine::Transform* target);
    bool IsOccluded(engine::Transform* target);
    void SetPatrolDest(engine::Transform* patrolNode);
    engine::Vec3 GetRandomWanderPoint(float distance, int tries);
    engine::Vec3 GetRandomWanderPoint(float distance, int tries, E_NAV_GROUP nvGrp);
    engine::Vec3 GetSafePoint(engine::Transform* target);
    engine::Vec3 GetScatterPoint();
    bool GetDistancePoint(engine::Transform* target, float distance, engine::Vec3& point);
    bool GetCoverPoint(engine::Transform* target, engine::Vec3& point, CoverPiece*& coverPiece);
    bool GetStrafeOutPoint(engine::Transform* target, engine::Vec3& point);

    // A body that woke off its walkable mesh is put on the nearest point of it within `radius`
    // units: a big body's mesh keeps well clear of walls, and a spawn marker near one can miss it
    // by more than the wake-up's own search (its agent would never move).
    void SettleOnMesh(float radius);
    static constexpr float kSettleRadius = 12; // units the bosses look for their mesh at wake-up

    // Whether this device controls the body (always, offline).
    bool IsMine();

protected:
    void OnStart() override;
    void OnFrame() override;

    void ProcessShields();
    void PurgeNearbyProjectiles();
    // The ground shadow's radius, from the body's colliders (world units).
    float ShadowRadius() const;

private:
    engine::Sequence DestroyAfter(float seconds);

    engine::Handle<engine::NavAgent> navAgent_;
    std::vector<engine::Handle<engine::Collider>> colliders_;
    bool collidersCached_ = false;
    engine::Handle<GeneralAIController> aiController_;
    engine::Handle<engine::AnimationController> animator_;
    engine::Handle<EnemyAnimatorShim> shim_; // only looked up without a controller
    bool animatorLooked_ = false;
    bool preparedOnce_ = false;
    std::vector<uint8_t> colliderWasEnabled_; // per entry of colliders(), at the one-time set-up
};
