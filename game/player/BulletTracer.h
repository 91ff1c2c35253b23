#pragma once
// A pooled bullet. Its damage is resolved when it is cast, by one ray along its direction (hit-scan):
// every target on the ray is damaged at once, nearest first, until something stops the ray. The
// object then only flies visibly to the stopping point, where it plays its impact, bounces
// (ricochet) or fizzles when its range runs out. Damaging hits may send a chained bullet on to a
// further enemy after a short delay. Cast in enemy mode the same bullet damages the player instead.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "core/Sequence.h"
#include "effects/E_EFFECT_TYPE.h"
#include "math/Plane.h"
#include "math/Types.h"
#include "physics/RaycastHit.h"
#include "player/BulletType.h"
#include "player/IProjectile.h"
#include "render/LineRenderer.h"

namespace engine {
class AnimationController;
class Collider;
class GameObject;
class ParticleSystem;
class TrailRenderer;
} // namespace engine

class BulletTracer : public engine::Component, public IProjectile {
public:
    static constexpr int kHitBufferSize = 10;
    static constexpr float chainAttackRange = 6.0f;  // units
    static constexpr float kChainDamageFactor = 0.7f;
    static constexpr float kLifeCap = 3.0f;          // game seconds after Init at the latest
    static constexpr float kFizzleTime = 0.2f;       // game seconds
    static constexpr float kFizzleSpeedFactor = 0.2f;
    static constexpr float kOpenEndDistance = 100.0f; // units ahead when nothing stops the ray

    // A key of the trail's colour over its length, as content writes it.
    struct GradientKey {
        float time = 0; // [0, 1]
        engine::Color color;
        static void Describe(engine::TypeBuilder<GradientKey>& t);
    };

    float speed = 1.0f;       // flight speed, units per second
    float timeToLive = 3.0f;  // game seconds lingering at the end point before returning to the pool
    E_EFFECT_TYPE impactEffect_world = E_EFFECT_TYPE::NONE;
    E_EFFECT_TYPE impactEffect_enemy = E_EFFECT_TYPE::NONE;
    BulletType bulletType = BulletType::BASIC;
    engine::Handle<engine::AnimationController> animator; // triggers "idle" and "fizzle"
    engine::Handle<engine::GameObject> basicEffect;       // flight visuals
    engine::Handle<engine::GameObject> rangeEndEffect;    // out-of-range visuals
    engine::Handle<engine::TrailRenderer> trailRenderer;  // the main trail
    std::vector<GradientKey> regularGradient;             // its colour
    float flightWidthMultiplier = 1.0f; // the main trail's width multiplier while a cast is shown

    // ---- Shot state.
    IAttacker* attacker = nullptr;
    int32_t damage = 0;
    float range = 0;         // remaining range of this flight, units
    bool ricochet = false, pierce = false, critical = false;
    int32_t chain = 0;       // remaining chain jumps
    std::vector<IEnemy*> chainEnemies; // enemies this shot's chain has targeted
    std::vector<IEnemy*> hitEnemies;   // enemies damaged by the current cast
    float adjustedSpeed = 0;
    float distanceTravelled = 0;
    engine::Vec3 explosionPoint{0.0f};
    engine::Plane endPlane;
    engine::Vec3 ricochetNormal{0.0f};
    bool doesHit = false;
    bool doesRender = true;
    bool didAttack = false;
    bool rangedOut = false;
    bool inUse = false;

    static void Describe(engine::TypeBuilder<BulletTracer>& t);
    std::string_view TypeName() const override { return "BulletTracer"; }

    // ---- IProjectile.
    void Init(IAttacker* attacker, int damage) override;
    // chainEnemies is copied into this bullet's own list (nullptr: an empty list).
    void Init(IAttacker* attacker, int damage, float range, bool ricochet, bool pierce, bool critical, int chain,
              const std::vector<IEnemy*>* chainEnemies) override;
    void Cast(bool doesHit, bool isEnemy, std::span<engine::RaycastHit> hitResultsList,
              std::vector<engine::RaycastHit>& hitResultsSortList, IEnemy* ignoreEnemy) override;
    engine::GameObject* GetGameObject() override;

    // Bullets do not seek.
    void AcquireTarget() {}

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    engine::Sequence EndOfLife(float waitTime, bool stopParticles);
    engine::Sequence Chain(engine::Vec3 point, int32_t remainingChain, float delay, IEnemy* hitEnemy,
                           IEnemy* ignoreEnemy);
    void StopJobs();
    void Gather();
    void SetTrigger(std::string_view name);
    IEnemy* EnemyOf(engine::Collider* collider) const;
    void TargetImpact(const engine::RaycastHit& hit);

    std::array<engine::Collider*, kHitBufferSize> chainColliders{};
    std::array<engine::RaycastHit, kHitBufferSize> ricochetHitsArray{};
    std::vector<engine::RaycastHit> ricochetHitsSorted;
    engine::SequenceHandle destroyJobs[3];
    engine::Handle<engine::Component> attackerLife_; // guards `attacker`
    engine::ColorGradient gradient_;
    // Cached once: every particle system and trail of the bullet, and those of the two effects.
    std::vector<engine::ParticleSystem*> particles_, basicParticles_, rangeEndParticles_;
    std::vector<engine::TrailRenderer*> trails_, basicTrails_;
    bool gathered_ = false;
};
