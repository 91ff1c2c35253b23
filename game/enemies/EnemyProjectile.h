#pragma once
// The pooled shot every shooting enemy fires: it flies from the muzzle along a precomputed straight
// segment (cut short by the first occluder), hits a player on entering the player's trigger volume,
// may splash nearby players when it ends, plays its impact effect, and goes back to its pool after a
// short wind-down. RocketProjectile and VolleyProjectile change the flight.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "content/ContentRefs.h"
#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "core/Sequence.h"
#include "effects/E_EFFECT_TYPE.h"
#include "math/Curve.h"
#include "math/Types.h"
#include "physics/RaycastHit.h"
#include "player/IProjectile.h"
#include "render/RenderComponent.h"

namespace engine {
class Collider;
class ParticleSystem;
class RenderComponent;
} // namespace engine
class SinglePlayerNetworkedPlayer;

class EnemyProjectile : public engine::Component, public IProjectile {
public:
    static void Describe(engine::TypeBuilder<EnemyProjectile>& t) { DescribeProjectile(t); }
    template <typename T> static void DescribeProjectile(engine::TypeBuilder<T>& t) {
        t.Field("speed", &EnemyProjectile::speed);
        t.Field("splashRadius", &EnemyProjectile::splashRadius);
        t.Field("splashFalloffCurve", &EnemyProjectile::splashFalloffCurve);
        t.Field("impactEffect_enemy", &EnemyProjectile::impactEffect_enemy);
        t.Field("impactEffect_world", &EnemyProjectile::impactEffect_world);
        t.Field("windDownTime", &EnemyProjectile::windDownTime);
        t.Field("mainVisuals", &EnemyProjectile::mainVisuals);
        t.Field("shootSound", &EnemyProjectile::shootSound);
        t.Field("range", &EnemyProjectile::range);
    }
    std::string_view TypeName() const override { return "EnemyProjectile"; }

    // ---- Tunables.
    float speed = 0;                  // units per second
    float splashRadius = 0;           // units; 0 or less: no splash
    engine::Curve splashFalloffCurve; // damage fraction by distance / splashRadius, [0, 1] -> [0, 1]
    E_EFFECT_TYPE impactEffect_enemy = E_EFFECT_TYPE::NONE; // on a player hit
    E_EFFECT_TYPE impactEffect_world = E_EFFECT_TYPE::NONE; // on ending without a player hit
    float windDownTime = 1; // game seconds from the end of flight to the return to the pool
    std::vector<engine::Handle<engine::RenderComponent>> mainVisuals; // shown while flying
    engine::SoundRef shootSound;
    float range = 20; // units, length of the flight segment

    // ---- Per shot.
    int damage = 0; // direct hit, and the most a splash deals
    engine::Vec3 castStartPos{0.0f}, castEndPos{0.0f};
    float castStartTime = 0, castEndTime = 0; // game seconds
    bool doesHit = false;
    engine::RaycastHit hit; // the segment's wall test
    engine::Handle<SinglePlayerNetworkedPlayer> hitPlayer;
    bool windingDown = false;
    std::array<engine::Collider*, 4> splashColliders{};
    // The players one impact has hurt: the direct hit and each splash collider at most. A fixed
    // list, so that a pooled shot's first splash allocates nothing (pooled shots first wake in play).
    std::array<SinglePlayerNetworkedPlayer*, 5> hitPlayers{};
    size_t hitPlayerCount = 0;

    // The shooter while it lives; nullptr once it is gone.
    IAttacker* attacker();

    // ---- IProjectile.
    void Init(IAttacker* shooter, int shotDamage) override;
    void Init(IAttacker* shooter, int shotDamage, float shotRange, bool ricochet, bool pierce, bool critical,
              int chain, const std::vector<IEnemy*>* chainEnemies) override;
    void Cast(bool castDoesHit, bool isEnemy, std::span<engine::RaycastHit> hitResultsList,
              std::vector<engine::RaycastHit>& hitResultsSortList, IEnemy* ignoreEnemy) override;
    engine::GameObject* GetGameObject() override { return &gameObject(); }

    virtual void WindDownAndDestroy();
    // Removes the shot when `tryAttacker` fired it.
    void TryPurge(IEnemy* tryAttacker);
    void DestroyPooled();

protected:
    void OnFrame() override;
    void OnTriggerEnter(engine::Collider& other) override;
    // One frame of flight while not winding down.
    virtual void Fly();
    // The world impact (when it can hurt), then the wind-down.
    void EndFlight();
    void BeginFlight(engine::Vec3 start, engine::Vec3 end);
    void SetVisuals(bool on);

private:
    engine::Sequence DestroyAfter(float seconds);
    void SendHitCheck(SinglePlayerNetworkedPlayer* player, int amount);

    IAttacker* attacker_ = nullptr;
    engine::Handle<engine::Component> attackerAlive_; // guards attacker_
    std::vector<engine::Handle<engine::ParticleSystem>> particles_;
    bool particlesCached_ = false;
};
