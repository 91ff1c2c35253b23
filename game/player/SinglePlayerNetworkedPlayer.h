#pragma once
// The player character of a level run: creation and set-up (body, weapon, fire controller), vitals
// (health behind regenerating shields), damage, push-back, healing, death, placement at spawn and at
// room transitions, the run's perks, the per-frame movement and aiming with the aim assist, the legs'
// pose, the gun raised at walls, the aim visual and the animation-state switch.
//
// Remote calls received (name: arguments in order):
//   "SetUpPlayer":   string jsonSetup, bool show
//   "SpawnRPC":      Vec3 position, Quat rotation
//   "Transition":    Vec3 position, Quat orientation
//   "HitCheck":      int32 damage, Vec3 hitPosition, Vec3 hitDirection, int32 attackerViewId
//   "MeleeHitCheck": same as HitCheck
//   "PushBack":      int32 damage, Vec3 pushPosition
//   "KilledEnemy":   E_ENEMY_TYPE (int32) enemyType
//   "Die":           Vec3 direction, float damage
//   "StartFireEffect", "StopFireEffect": none
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/ContentRefs.h"
#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "core/Sequence.h"
#include "math/Curve.h"
#include "math/Types.h"
#include "net/NetPlayer.h"
#include "player/AimTargetPicker.h"
#include "player/AnimationState.h"
#include "player/DamageLog.h"
#include "player/IAttacker.h"
#include "session/E_ENEMY_TYPE.h"

namespace engine {
class AnimationController;
class Collider;
class GameObject;
class NetworkView;
class Transform;
} // namespace engine
class AimRing;
class Body;
class FireEffect;
class IEnemy;
class PlayerUI;
class Weapon;
enum class E_PERK : int32_t; // the run's perks (progression)

class SinglePlayerNetworkedPlayer : public engine::Component, public IAttacker {
public:
    SinglePlayerNetworkedPlayer();
    ~SinglePlayerNetworkedPlayer() override;

    static void Describe(engine::TypeBuilder<SinglePlayerNetworkedPlayer>& t);
    // The remote calls above; called once by the content registration.
    static void RegisterRemoteCalls();
    std::string_view TypeName() const override { return "SinglePlayerNetworkedPlayer"; }

    static constexpr const char* kPrefabPath = "Prefabs/SinglePlayer/SinglePlayerNetworkedPlayer";
    static constexpr const char* kDefaultWeaponId = "pistol_large";

    // ---- Shared state.
    // The local character (set at creation), or nullptr.
    static SinglePlayerNetworkedPlayer* myPlayer();
    // Every live character, in creation order.
    static const std::vector<engine::Handle<SinglePlayerNetworkedPlayer>>& players();
    // Creates, registers and sets up the local character (hidden at (0, -100, 0) until spawned);
    // nullptr when the template cannot be instantiated.
    static SinglePlayerNetworkedPlayer* Create();
    // The character of a session player; false (out = nullptr) when there is none.
    static bool TryGetFromOwner(const engine::NetPlayer& owner, SinglePlayerNetworkedPlayer*& out);
    static SinglePlayerNetworkedPlayer* FromView(const engine::NetworkView* view);

    // The set-up record sent with SetUpPlayer, as a JSON object {"bodyId": ..., "name": ...}.
    struct PlayerSetupInfo {
        std::string bodyId;
        std::string name;
        std::string ToJson() const;
        // False (out untouched) when the text is not a JSON object with these two strings.
        static bool FromJson(std::string_view json, PlayerSetupInfo& out);
    };

    // ---- Tunables (template).
    float walkSpeed = 6;  // units per second while aiming
    float runSpeed = 10;  // units per second while not aiming; full speed of the leg animation
    float dmgFalloff = 0.2f; // avgDmg decay per second
    engine::SoundRef dieSound;
    engine::SoundRef hurtSound;
    engine::Curve aimAssistCurve = engine::Curve::Linear(0, 0, 1, 1); // closeness [0, 1] -> pull [0, 1]
    float aimAssistAcquireAngle = 30;       // degrees
    float aimAssistBreakAngle = 90;         // degrees; <= 0 never drops a held target
    float aimAssistCurveAngle = 90;         // degrees at which the pull reaches the curve's 0 end
    float aimAssistMovementCorrection = 0.5f; // seconds of own smoothed velocity taken off the lead point
    float aimSpeed = 15;                    // upper-body turn factor per second
    // The fire controller, a child of the character (added to the template by the firing code).
    engine::Handle<FireEffect> fireEffect;
    // Optional aim line: scaled to (1, 1, 0) and hidden at first activation.
    engine::Handle<engine::GameObject> aimLine;
    // Optional aim visual: takes the upper body's rotation every frame; drives the aim shader values.
    engine::Handle<engine::GameObject> aimVisual;

    // ---- Vitals.
    int32_t health = 100;
    int32_t healthTarget = 100;
    int32_t maxHealth = 100;
    float shields = 0;
    float shieldsTarget = 0;
    float maxShields = 0;
    int32_t healthLeechAmount = 0;
    float shieldRegenRate = 0.025f;  // growth per second of the regeneration rate
    float curShieldRegenRate = 0;    // fractions of maxShields per second, up to 5
    float nextShieldRegenerateTime = 0; // game seconds
    float speedMultiplier = 1;
    std::vector<E_PERK> activePerks;
    bool hasSpawned = false;
    bool isDead = false;
    bool movementLocked = false;
    engine::Vec3 lastHitDirection{0.0f};
    float lastHitTime = 0;
    float avgDmg = 0;
    float nextHurtSound = 0;
    // Figures for the run report.
    float damageTaken = 0;
    float distanceMoved = 0;
    // Damage of every hit taken, before shields, by the attacker's kind; the last slot holds hits
    // from no known enemy.
    std::array<int64_t, static_cast<size_t>(E_ENEMY_TYPE::COUNT) + 1> damageTakenByKind{};
    // The latest hits, for the death's recap; the kind that landed the killing blow and when.
    DamageLog recentHits;
    E_ENEMY_TYPE killedBy = E_ENEMY_TYPE::COUNT;
    float deathTime = 0;

    // ---- Set-up.
    engine::Handle<Body> body;
    engine::Handle<Weapon> weapon;
    engine::Handle<Weapon> dualWeapon;
    std::string bodyId;
    std::string weaponId;
    engine::Handle<engine::GameObject> rightArmPivot; // the body's "arm_right_pivot"

    // ---- Movement and aiming state.
    engine::Vec3 moveOffset{0.0f};   // unit move direction of this frame, or zero
    engine::Vec3 attackOffset{0.0f}; // unit aim direction while aiming, or zero
    engine::Vec3 moveVelocity{0.0f};
    engine::Vec3 moveVelocitySmooth{0.0f};
    engine::Vec3 lastPos{0.0f};
    engine::Vec3 lastFrameDisplacement{0.0f}; // horizontal, for ProjectedPosition
    engine::Vec3 targetLegsForward{0.0f, 0.0f, 1.0f};
    engine::Quat lowerBodyRotation{1, 0, 0, 0};
    float moveSpeed = 0;       // [-1, 1]
    float smoothMoveSpeed = 0; // animation float "Speed"
    float lastAttackInputTime = -1000;
    float lastAim = -1000;
    IEnemy* aimAssistTarget = nullptr;
    engine::Handle<engine::GameObject> aimAssistTargetObject; // guards aimAssistTarget
    float nextAimAssist = 0;
    std::array<engine::Collider*, 20> aimAssistTargets{};
    engine::Quat aimInputRot{1, 0, 0, 0};
    engine::Quat aimAssistRot{1, 0, 0, 0};
    engine::Quat aimAdjustedRot{1, 0, 0, 0};
    float intendedDist = 0;
    bool aimingUp = false;
    float aimVisualAlpha = 0;
    float aimVisualAutoAim = 0;
    float lastAimVisualAlpha = -1;
    float lastAimVisualAutoAim = -1;
    // Auto-fire is aiming this frame (standing still, the stick idle, a target in sight).
    bool autoFiring = false;
    // Damage taken away by assist mode (before shields), for the report and the end screen.
    int64_t damageAvoided = 0;

    // ---- Animation state.
    AnimationState animationState = AnimationState::IDLE;
    float lastStateChange = -1000;
    bool forceNextTransition = false;
    float nextAnimSanityCheck = 0;
    std::string idleTrigger = "idleUnarmed";
    std::string runTrigger = "RunUnarmed";

    // ---- IAttacker.
    engine::NetworkView* GetNetworkView() override;
    bool IsEnemy() override { return false; }
    bool IsDead() override { return isDead; }
    void DoAttackAnimation(bool right) override;

    // ---- Own virtual operations.
    virtual void SetNavRadius(float radius);
    virtual void Spawn();
    virtual void DieStuff(bool destroy);
    virtual void PushBack(int32_t damage, engine::Vec3 pushPosition);
    virtual void HitCheck(int32_t damage, engine::Vec3 hitPosition, engine::Vec3 hitDirection, int32_t attackerViewId);
    virtual void MeleeHitCheck(int32_t damage, engine::Vec3 hitPosition, engine::Vec3 hitDirection,
                               int32_t attackerViewId);
    virtual void PosePlayer();
    void TakeHit(int32_t damage, engine::Vec3 hitDirection, int32_t attackerViewId, E_ATTACK attack);

    // ---- Remote-call handlers.
    void SetUpPlayer(std::string jsonSetup, bool show);
    void SpawnRPC(engine::Vec3 position, engine::Quat rotation);
    void Transition(engine::Vec3 position, engine::Quat orientation);
    void KilledEnemy(E_ENEMY_TYPE enemyType);
    void Die(engine::Vec3 direction, float damage);
    void StartFireEffect();
    void StopFireEffect();

    // ---- Operations for other subsystems.
    void ApplyPerk(E_PERK perk);
    void RefreshPerks();
    void SetUpDualWield();
    void AddHealth(int32_t amount);
    bool IsAlive() const { return hasSpawned && !isDead; }
    // The target of the ring's rule (aim ring or auto-fire on), or null.
    IEnemy* AssistPick() { return assistPicker_.target(); }
    // Whether the gun faces the assist's pick closely enough for auto-fire to shoot it.
    bool AutoFireFacing();
    // Degrees about the vertical from the next volley's muzzle heading to the target (0 too near).
    float MuzzleError(IEnemy& target);
    void ForceReload();
    void TryReload();
    void ForceShieldRefill() { shields = maxShields; }
    void LockMovement(bool locked) { movementLocked = locked; }
    bool MovementLocked() const { return movementLocked; }
    Body* GetBody() const;
    const std::string& BodyId() const { return bodyId; }
    float SpeedMultiplier() const { return speedMultiplier; }
    bool IsFemale() const { return false; }
    // Current position plus the last frame's horizontal velocity times `time` (game seconds ahead).
    engine::Vec3 ProjectedPosition(float time) const;
    // Camera look-ahead from the move and aim offsets (up to 3 units).
    engine::Vec3 CameraOffset() const;
    // The session player owning the character (offline: the local player).
    engine::NetPlayer Owner();
    // Controlled on this device (always, offline).
    bool IsLocal();
    PlayerUI* GetPlayerUI() const;
    engine::AnimationController* Animator() const;

    // ---- Movement and aiming (once per frame while alive).
    void InputMovement();
    void AimUpOrDown();
    bool ShouldBeAimingStrict();
    bool ShouldBeAiming();
    void DoLunge(float distance, float speed);

    // ---- Rendering switches over every renderer and collider among the children.
    void Hide();
    void Show();

    // ---- Animation-state switch.
    void AnimTransition(AnimationState state, bool force = false);
    void ThrowGrenadeAnim() { AnimTransition(AnimationState::THROW); }
    void HealingAnim() { AnimTransition(AnimationState::HEALING); }
    void PickupGunAnim() { AnimTransition(AnimationState::PICKUPGUN); }
    void PickupOtherAnim() { AnimTransition(AnimationState::PICKUPOTHER); }
    void ResumeAnimations() { AnimTransition(animationState, true); }
    void DoMeleeAnimation(std::string_view trigger);
    void UpdateAnimationTriggers();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    void ProcessShields();
    void PushHud();
    void WriteReport();
    void RegisterColliders();
    void DeregisterColliders();
    void HurtSound();
    void AimAssist(engine::Vec2& attack, const engine::Quat& muzzleCorrection);
    engine::Quat AutoAimRotation(IEnemy* target, engine::Vec2& attack);
    IEnemy* LiveAimTarget();
    void UpdateAimVisual();
    void PlaceAt(engine::Vec3 position, engine::Quat rotation);

    engine::Sequence WaitThenSpawnRPC(engine::Vec3 position, engine::Quat rotation, float timeout);
    engine::Sequence PushBackAsync(float distance, engine::Vec3 direction);
    engine::Sequence WaitForDeathAnim();
    engine::Sequence DeathFall();
    static constexpr float kDeathFallSeconds = 0.45f; // game seconds the model takes to hit the floor
    engine::Sequence OwnerCheck();

    // The aim assist's target when the aim ring or auto-fire is on, and the ring that shows it.
    AimTargetPicker assistPicker_;
    engine::Handle<AimRing> aimRing_;
    void UpdateAimRing();

    std::vector<engine::Handle<engine::Collider>> registeredColliders_;
    int obstacleMask_ = -1;
    bool entered_ = false;
    float lastFrameTime_ = 0; // game seconds of the frame lastFrameDisplacement covers
    engine::NetPlayer owner_;
};
