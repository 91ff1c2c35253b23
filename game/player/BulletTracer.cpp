/*
 * Resolves a shot in a single step, then plays it out over the following frames. Init resets the
 * pooled object and must come before Cast, which deals the damage and fixes the end point and end
 * plane that OnFrame flies towards. A ricochet re-enters Init and Cast on the same object, while
 * Chain takes another one from the pool and does the same there. The timers in destroyJobs all run
 * EndOfLife, and the first to finish hands the bullet back; inUse keeps that from happening twice.
 */
#include "player/BulletTracer.h"

#include <algorithm>
#include <cmath>

#include "animation/AnimationController.h"
#include "core/GameObject.h"
#include "core/Time.h"
#include "effects/ColliderDictionaryManager.h"
#include "effects/DynamicsManager.h"
#include "effects/EffectsManager.h"
#include "effects/ObjectPoolManager.h"
#include "enemies/IEnemy.h"
#include "math/MathUtil.h"
#include "math/Rotation.h"
#include "net/Network.h"
#include "net/NetworkView.h"
#include "physics/Collider.h"
#include "physics/Physics.h"
#include "player/IAttacker.h"
#include "player/SinglePlayerNetworkedPlayer.h"
#include "render/ParticleSystem.h"
#include "render/TrailRenderer.h"
#include "services/RunReport.h"
#include "services/Util.h"

using engine::MathUtil;
using engine::Vec3;

namespace {
// The masks come from the level's dynamics settings; without them everything is hit and enemies are
// searched on every layer, so a bare test world still works.
engine::LayerMask AttackMask(bool isEnemy) {
    const DynamicsManager* d = DynamicsManager::Instance();
    if (!d) return engine::kAllLayers;
    return isEnemy ? d->enemyAttackMask : d->attackMask;
}
engine::LayerMask EnemyMask() {
    const DynamicsManager* d = DynamicsManager::Instance();
    return d ? d->enemyMask : engine::kAllLayers;
}
// Without dynamics settings the mask is 0, which makes Chain skip its line-of-sight test.
engine::LayerMask OccluderMask() {
    const DynamicsManager* d = DynamicsManager::Instance();
    return d ? d->occluderMask : 0;
}

// When a registry exists its answer is final: a collider it doesn't resolve is not looked up
// through the parents.
SinglePlayerNetworkedPlayer* PlayerOf(engine::Collider* collider) {
    if (!collider) return nullptr;
    SinglePlayerNetworkedPlayer* player = nullptr;
    if (const ColliderDictionaryManager* registry = ColliderDictionaryManager::Instance()) {
        registry->TryGet(collider, player);
        return player;
    }
    return collider->gameObject().GetComponentInParent<SinglePlayerNetworkedPlayer>(true);
}

// The offline player is static so that the returned reference stays valid after the call.
const engine::NetPlayer& LocalPlayer() {
    static const engine::NetPlayer offline{engine::Network::kLocalActorNumber, {}, {}};
    const engine::Network* network = engine::Network::Current();
    return network ? network->localPlayer() : offline;
}
} // namespace

void BulletTracer::GradientKey::Describe(engine::TypeBuilder<GradientKey>& t) {
    t.Field("time", &GradientKey::time);
    t.Field("color", &GradientKey::color);
}

void BulletTracer::Describe(engine::TypeBuilder<BulletTracer>& t) {
    t.Field("speed", &BulletTracer::speed);
    t.Field("timeToLive", &BulletTracer::timeToLive);
    t.Field("impactEffect_world", &BulletTracer::impactEffect_world);
    t.Field("impactEffect_enemy", &BulletTracer::impactEffect_enemy);
    t.Field("bulletType", &BulletTracer::bulletType);
    t.Field("animator", &BulletTracer::animator);
    t.Field("basicEffect", &BulletTracer::basicEffect);
    t.Field("rangeEndEffect", &BulletTracer::rangeEndEffect);
    t.Field("trailRenderer", &BulletTracer::trailRenderer);
    t.Field("regularGradient", &BulletTracer::regularGradient);
    t.Field("flightWidthMultiplier", &BulletTracer::flightWidthMultiplier);
    t.Field("range", &BulletTracer::range);
    t.Field("ricochet", &BulletTracer::ricochet);
    t.Field("pierce", &BulletTracer::pierce);
    t.Field("chain", &BulletTracer::chain);
}

engine::GameObject* BulletTracer::GetGameObject() { return &gameObject(); }

void BulletTracer::OnCreate() {
    // Sized once; casts and chains clear these instead of reallocating.
    chainEnemies.reserve(16);
    hitEnemies.reserve(kHitBufferSize);
    ricochetHitsSorted.reserve(kHitBufferSize);
    for (const GradientKey& k : regularGradient) gradient_.AddKey(k.time, k.color);
    Gather();
}

// Both OnCreate and Init call this; the flag makes the second call return at once instead of
// gathering everything again.
void BulletTracer::Gather() {
    if (gathered_) return;
    gathered_ = true;
    gameObject().GetComponentsInChildren(particles_, true);
    gameObject().GetComponentsInChildren(trails_, true);
    if (engine::GameObject* b = basicEffect.Get()) {
        b->GetComponentsInChildren(basicParticles_, true);
        b->GetComponentsInChildren(basicTrails_, true);
    }
    if (engine::GameObject* r = rangeEndEffect.Get()) r->GetComponentsInChildren(rangeEndParticles_, true);
}

void BulletTracer::SetTrigger(std::string_view name) {
    if (engine::AnimationController* a = animator.Get()) a->SetTrigger(name);
}

void BulletTracer::StopJobs() {
    for (auto& job : destroyJobs) StopSequence(job);
}

// Passes the bullet's current field values and no chain list, so chainEnemies starts empty.
void BulletTracer::Init(IAttacker* shooter, int dmg) { Init(shooter, dmg, range, ricochet, pierce, critical, chain, nullptr); }

void BulletTracer::Init(IAttacker* shooter, int dmg, float rng, bool ric, bool prc, bool crit, int chn,
                        const std::vector<IEnemy*>* chainList) {
    // Timers from the previous use must go first, or one of them could end the new shot early.
    StopJobs();
    attacker = shooter;
    // A raw interface pointer can't tell whether the shooter still exists, so this handle is
    // checked before each use of attacker. A shooter that is not a Component leaves it empty and
    // counts as gone.
    attackerLife_ = engine::Handle<engine::Component>(dynamic_cast<engine::Component*>(shooter));
    damage = dmg;
    range = rng;
    ricochet = ric;
    pierce = prc;
    critical = crit;
    chain = chn;
    // Copied, not shared: a list owned by another pooled bullet could be reused under us.
    if (chainList != &chainEnemies) {
        // A ricochet passes this bullet's own list; clearing it here would empty the source before
        // it is copied, hence the pointer check.
        chainEnemies.clear();
        if (chainList) chainEnemies.insert(chainEnemies.end(), chainList->begin(), chainList->end());
    }
    distanceTravelled = 0;
    // Zero speed makes OnFrame return early until Cast sets the real speed.
    adjustedSpeed = 0;
    // Upper limit on the bullet's life, restarted by each Init and therefore by each bounce.
    destroyJobs[0] = StartSequence(EndOfLife(kLifeCap, false));
    inUse = true;
    rangedOut = false;
    Gather();
    if (engine::GameObject* b = basicEffect.Get()) b->SetActive(true);
    for (engine::TrailRenderer* t : basicTrails_) t->SetEnabled(true);
    for (engine::ParticleSystem* p : basicParticles_) p->Play();
    if (engine::GameObject* r = rangeEndEffect.Get()) r->SetActive(false);
    if (engine::TrailRenderer* t = trailRenderer.Get()) {
        t->colorGradient = gradient_;
        // Zero width hides the main trail until Cast widens it.
        t->widthMultiplier = 0;
    }
    SetTrigger("idle");
}

IEnemy* BulletTracer::EnemyOf(engine::Collider* collider) const {
    if (!collider) return nullptr;
    IEnemy* enemy = nullptr;
    if (const ColliderDictionaryManager* registry = ColliderDictionaryManager::Instance()) {
        registry->TryGet(collider, enemy);
        return enemy;
    }
    return collider->gameObject().GetComponentInParent<IEnemy>(true);
}

// Passes the flight time to the effect, so 12 units at speed 60 gives 0.2; a speed of zero gives 0
// instead of dividing by it.
void BulletTracer::TargetImpact(const engine::RaycastHit& hit) {
    didAttack = true;
    EffectsManager::DoEffect(impactEffect_enemy, hit.point, engine::Rotation::LookRotation(-hit.normal),
                             speed > 0 ? hit.distance / speed : 0.0f);
}

// Walks the ray's hits from near to far, damages targets and records where the flight ends. The
// two hit containers belong to the caller and are overwritten.
void BulletTracer::Cast(bool hits, bool isEnemy, std::span<engine::RaycastHit> hitResultsList,
                        std::vector<engine::RaycastHit>& hitResultsSortList, IEnemy* ignoreEnemy) {
    doesHit = hits;
    doesRender = true;
    didAttack = false;
    rangedOut = false;
    adjustedSpeed = speed;
    if (engine::TrailRenderer* t = trailRenderer.Get()) t->widthMultiplier = flightWidthMultiplier;

    const Vec3 position = transform().position();
    const Vec3 forward = transform().forward();
    // The ray starts half a unit behind the bullet, so something touching the muzzle is still
    // found. With range 10 it is 12 long and reaches 11.5 ahead of the bullet.
    const int count = engine::Physics::RaycastAll(position - 0.5f * forward, forward, hitResultsList, range + 2,
                                                  AttackMask(isEnemy));
    // Nearest first; a hit goes before the first listed one at a greater or equal distance.
    hitResultsSortList.clear();
    hitResultsSortList.reserve(hitResultsList.size()); // once per list: it is the caller's and lives on
    // Insertion sort: distances 7, 3, 5 end up as 3, 5, 7.
    for (int i = 0; i < count; ++i) {
        const engine::RaycastHit& h = hitResultsList[static_cast<size_t>(i)];
        auto at = std::find_if(hitResultsSortList.begin(), hitResultsSortList.end(),
                               [&](const engine::RaycastHit& o) { return o.distance >= h.distance; });
        hitResultsSortList.insert(at, h);
    }

    hitEnemies.clear();
    const engine::RaycastHit* stop = nullptr;
    for (const engine::RaycastHit& hit : hitResultsSortList) {
        // A cast that does no damage ends at the nearest hit, whatever it is.
        if (!doesHit) {
            stop = &hit;
            break;
        }
        if (isEnemy) {
            SinglePlayerNetworkedPlayer* player = PlayerOf(hit.collider);
            if (!player) {
                stop = &hit;
                break;
            }
            // View id 0 stands for a shooter that is gone or has no network view.
            const int attackerView =
                attackerLife_.Get() && attacker && attacker->GetNetworkView() ? attacker->GetNetworkView()->viewId() : 0;
            // With a network view the hit goes out to all clients by RPC; without one the same
            // method is called directly.
            if (engine::NetworkView* view = player->GetNetworkView())
                view->RPC("HitCheck", engine::RpcTarget::All, static_cast<int32_t>(damage), position, forward, attackerView);
            else
                player->HitCheck(damage, position, forward, attackerView);
            TargetImpact(hit);
        } else {
            IEnemy* enemy = EnemyOf(hit.collider);
            // A collider without an enemy, or another collider of an enemy already damaged in this
            // cast, ends the ray even when the bullet pierces.
            if (!enemy || std::find(hitEnemies.begin(), hitEnemies.end(), enemy) != hitEnemies.end()) {
                stop = &hit;
                break;
            }
            // A chained bullet starts at the enemy it jumped from, so that enemy is passed through
            // without damage or stopping.
            if (enemy == ignoreEnemy) continue;
            hitEnemies.push_back(enemy);
            if (engine::NetworkView* view = enemy->GetNetworkView())
                view->RPC("Damage", engine::RpcTarget::All, LocalPlayer(), static_cast<int32_t>(damage), critical);
            else
                enemy->Damage(LocalPlayer(), damage, critical);
            RunReport::Add("player", "hitsLanded", 1);
            RunReport::Add("player", "damageDealt", damage);
            TargetImpact(hit);
            // Each damaged enemy uses up one jump. A piercing bullet with chain 3 that hits two
            // enemies starts one chain with 2 jumps left and one with 1. The delay lets the
            // visible bullet arrive first, plus 0.1 seconds.
            if (chain > 0) {
                chain -= 1;
                StartSequence(Chain(hit.point, chain, (speed > 0 ? hit.distance / speed : 0.0f) + 0.1f, enemy, ignoreEnemy));
            }
        }
        if (!pierce) {
            stop = &hit;
            break;
        }
        // Only a shot that stopped at a target keeps didAttack set. Clearing it after a pierced
        // target lets OnFrame still bounce the bullet off what it finally meets.
        didAttack = false;
    }

    if (stop) {
        explosionPoint = stop->point;
        ricochetNormal = stop->normal;
    } else {
        explosionPoint = position + kOpenEndDistance * forward;
    }
    // The plane faces along the flight, so GetSide turns true once the bullet would pass the end
    // point.
    endPlane = engine::Plane(forward, explosionPoint);
}

void BulletTracer::OnFrame() {
    const float dt = engine::Time::deltaTime();
    const Vec3 forward = transform().forward();
    const Vec3 step = forward * (dt * adjustedSpeed);
    distanceTravelled += dt * adjustedSpeed;
    if (adjustedSpeed == 0) return;

    // Runs once per flight, guarded by rangedOut. A bullet at speed 60 drifts on at 12 while the
    // fizzle timer runs.
    if (distanceTravelled > range && !rangedOut) {
        // Out of range: fade out on the spot, then slowly for a moment.
        StopSequence(destroyJobs[1]);
        destroyJobs[1] = StartSequence(EndOfLife(kFizzleTime, false));
        SetTrigger("fizzle");
        rangedOut = true;
        adjustedSpeed *= kFizzleSpeedFactor;
        if (doesRender) {
            if (engine::GameObject* r = rangeEndEffect.Get()) r->SetActive(true);
            for (engine::ParticleSystem* p : rangeEndParticles_) p->Play();
        }
        return;
    }

    const Vec3 position = transform().position();
    // Tests the next position before moving, so a fast bullet can't overshoot the end point in one
    // long frame.
    if (!endPlane.GetSide(position + step)) {
        transform().SetPosition(position + step);
        return;
    }

    // The flight ends at the end plane.
    adjustedSpeed = 0;
    if (engine::GameObject* r = rangeEndEffect.Get(); r && r->activeSelf())
        for (engine::ParticleSystem* p : rangeEndParticles_) p->Stop();
    // A fizzling bullet already has its short timer and shows no impact or bounce.
    if (rangedOut) return;
    transform().SetPosition(explosionPoint);
    StopSequence(destroyJobs[1]);
    destroyJobs[1] = StartSequence(EndOfLife(timeToLive, true));

    // Bounces only off something that was not a damaged target, with range left over: range 20
    // after 8 units gives the next flight 12. Init cancels the linger timer started just above.
    if (!didAttack && ricochet && distanceTravelled < range) {
        IAttacker* shooter = attackerLife_.Get() ? attacker : nullptr;
        Init(shooter, damage, range - distanceTravelled, true, pierce, critical, chain, &chainEnemies);
        // Mirrors the direction about the surface normal: (1,0,0) against normal (-1,0,0) becomes
        // (-1,0,0). Dropping y keeps the bounce level.
        Vec3 bounced = forward - 2.0f * glm::dot(forward, ricochetNormal) * ricochetNormal;
        bounced.y = 0;
        transform().SetRotation(engine::Rotation::LookRotation(bounced));
        Cast(doesHit, false, ricochetHitsArray, ricochetHitsSorted, nullptr);
        return;
    }
    if (doesHit)
        EffectsManager::DoEffect(impactEffect_world, explosionPoint, engine::Rotation::LookRotation(-forward), 0.0f);
}

// Takes the remaining jumps as an argument because later hits of the same cast may lower the chain
// member before the delay ends.
engine::Sequence BulletTracer::Chain(Vec3 point, int32_t remainingChain, float delay, IEnemy* hitEnemy,
                                     IEnemy* ignoreEnemy) {
    co_await engine::Wait::Seconds(delay);
    const int found = engine::Physics::OverlapSphere(point, chainAttackRange, chainColliders, EnemyMask());
    IEnemy* target = nullptr;
    // Takes the first acceptable enemy in the order the overlap returns them, not the nearest.
    for (int i = 0; i < found && i < kHitBufferSize; ++i) {
        IEnemy* enemy = EnemyOf(chainColliders[static_cast<size_t>(i)]);
        if (!enemy || enemy == ignoreEnemy || enemy == hitEnemy) continue;
        if (std::find(chainEnemies.begin(), chainEnemies.end(), enemy) != chainEnemies.end()) continue;
        engine::Transform* t = enemy->GetTransform();
        if (!t) continue;
        Vec3 at = t->position();
        // Levelled to the impact height so the occluder test runs horizontally.
        at.y = point.y;
        if (OccluderMask() != 0 && engine::Physics::Linecast(point, at, OccluderMask())) continue;
        target = enemy;
        break;
    }
    if (!target) co_return;
    Vec3 to = target->GetTransform()->position() - point;
    to.y = 0;
    engine::GameObject* obj = ObjectPoolManager::CreatePooled(&gameObject(), point, engine::Rotation::LookRotation(to));
    if (!obj) co_return;
    IProjectile* next = obj->GetComponent<IProjectile>();
    if (!next) co_return;
    // Added before Init copies the list, so the next bullet won't jump back to this target.
    chainEnemies.push_back(target);
    IAttacker* shooter = attackerLife_.Get() ? attacker : nullptr;
    // Rounded up, so damage 25 becomes 18 and then 13 on the following jump.
    next->Init(shooter, MathUtil::CeilToInt(kChainDamageFactor * static_cast<float>(damage)), range, ricochet, pierce,
               critical, remainingChain, &chainEnemies);
    next->Cast(doesHit, false, ricochetHitsArray, ricochetHitsSorted, hitEnemy);
}

// Shared ending for the life cap, the fizzle and the linger at the end point.
engine::Sequence BulletTracer::EndOfLife(float waitTime, bool stopParticles) {
    if (stopParticles)
        for (engine::ParticleSystem* p : particles_) p->Stop();
    co_await Util::WaitForSeconds(waitTime, 0.1f);
    // Another timer may have returned the bullet during the wait.
    if (!inUse) co_return;
    for (engine::ParticleSystem* p : particles_) p->Stop(true);
    for (engine::TrailRenderer* t : trails_) {
        // Old trail points would otherwise show up as a streak when the object is reused
        // elsewhere.
        t->Clear();
        t->SetEnabled(false);
    }
    if (engine::TrailRenderer* t = trailRenderer.Get()) t->widthMultiplier = 0;
    inUse = false;
    StopJobs();
    ObjectPoolManager::DestroyPooled(&gameObject());
}
