/*
 * Turns a held trigger into timed volleys of pooled bullets. StartEffect and StopEffect only flip
 * isPlaying and move nextAttack; OnFrame compares that time with the game clock, spends a round
 * and starts Volley, which picks the muzzle, works out the spread and passes each bullet to
 * FireBullet. Volley does not suspend between its bullets, so they can share the two ray-hit
 * buffers one after another. OnStart casts a batch out of sight first, to fill the pool.
 */
#include "player/FireEffect.h"

#include <algorithm>
#include <cmath>

#include "core/GameObject.h"
#include "core/Time.h"
#include "effects/ObjectPool.h"
#include "effects/ObjectPoolManager.h"
#include "effects/SoundManager.h"
#include "math/MathUtil.h"
#include "math/Random.h"
#include "math/Rotation.h"
#include "player/IAttacker.h"
#include "player/IProjectile.h"
#include "player/Weapon.h"
#include "services/RunReport.h"
#include "services/Util.h"

using engine::MathUtil;

namespace {
constexpr float kStartDelay = 0.1f;         // game seconds from StartEffect to the first volley
constexpr float kNoWeaponAttackPeriod = 0.1f;
const engine::Vec3 kWarmUpPosition{0.0f, -100.0f, 0.0f}; // far below any room
float Now() { return static_cast<float>(engine::Time::time()); }
} // namespace

void FireEffect::Describe(engine::TypeBuilder<FireEffect>& t) {
    t.Field("bullet", &FireEffect::bullet);
    t.Field("isAuthority", &FireEffect::isAuthority);
}

void FireEffect::AddAttackOrigin(engine::GameObject* origin) {
    if (!origin) return;
    const engine::Handle<engine::GameObject> h(origin);
    // An attackOrigin set beforehand is kept, so it need not be the first entry of the list.
    if (attackOrigins.empty() && !attackOrigin) attackOrigin = h;
    if (std::find(attackOrigins.begin(), attackOrigins.end(), h) == attackOrigins.end()) attackOrigins.push_back(h);
}

void FireEffect::AddAttackOrigin(engine::Transform& origin) { AddAttackOrigin(&origin.gameObject()); }

bool FireEffect::CanStart() const { return !isPlaying && Now() >= nextAttack; }

// Overwrites nextAttack whatever it held, so the cooldown left by StopEffect counts only if the
// caller asks CanStart first.
void FireEffect::StartEffect() {
    isPlaying = true;
    nextAttack = Now() + kStartDelay;
    shootStartTime = Now();
}

// Letting go starts a full attack period in which CanStart refuses, so tapping the trigger gains
// nothing over holding it.
void FireEffect::StopEffect() {
    isPlaying = false;
    nextAttack = Now() + AttackPeriod();
}

float FireEffect::AttackPeriod() const {
    Weapon* w = weapon.Get();
    return w ? w->AttackPeriod() : kNoWeaponAttackPeriod;
}

IAttacker* FireEffect::Attacker() {
    // attacker_ is a raw pointer and cannot tell that its object was destroyed; the handle can, so
    // it is asked before the pointer is used. The parent search runs only while the handle's
    // generation is 0.
    if (!attackerLife_.Get() && attacker_) attacker_ = nullptr; // the character is gone
    if (!attacker_ && !attackerLife_.Id().generation) {
        attacker_ = gameObject().GetComponentInParent<IAttacker>(true);
        attackerLife_ = engine::Handle<engine::Component>(dynamic_cast<engine::Component*>(attacker_));
    }
    return attacker_;
}

void FireEffect::OnStart() {
    if (warmedUp_) return;
    warmedUp_ = true;
    raycastHitsSorted.reserve(kHitBufferSize);
    // Fill the bullet pool now so that the first volleys do not build bullets mid-fight. These casts
    // fizzle far below the level and go back to the pool. Every bullet the level readied is cast
    // too: a readied bullet does its one-time set-up when first handed out, which must not be in a
    // fight.
    size_t warmUp = kWarmUpBullets;
    // The larger count wins: a pool holding 25 bullets gets 25 casts, one holding 4 still gets 10.
    if (ObjectPoolManager* pools = ObjectPoolManager::Instance())
        if (const ObjectPool* pool = pools->FindPool(bullet.Get())) warmUp = std::max(warmUp, pool->Count());
    IAttacker* attacker = Attacker();
    for (size_t i = 0; i < warmUp; ++i) {
        engine::GameObject* obj = ObjectPoolManager::CreatePooled(bullet, kWarmUpPosition, engine::Rotation::Identity());
        if (!obj) return;
        IProjectile* p = obj->GetComponent<IProjectile>();
        if (!p) continue;
        // Zero damage, and the projectile's own settings instead of the weapon's, which may not be
        // there yet.
        p->Init(attacker, 0);
        p->Cast(isAuthority, false, raycastHitsArray, raycastHitsSorted, nullptr);
    }
}

void FireEffect::OnFrame() {
    if (!isPlaying) return;
    const float now = Now();
    Weapon* w = weapon.Get();
    if (now <= nextAttack || !w) return;
    // An empty magazine takes the other branch: the display wiggles and a reload is requested
    // instead of a shot.
    if (w->SpendAmmo()) {
        StartSequence(Volley());
        SoundManager::PlaySoundAt(w->attackSound, transform().position(), w->attackVolume);
        lastShootTime = now;
    } else {
        if (AmmoWiggle) AmmoWiggle();
        w->Reload(false);
    }
    // Set after a dry attempt too, so the wiggle and the reload request repeat once per attack
    // period and not on every frame.
    nextAttack = now + AttackPeriod();
}

// Needs a live weapon; Volley has already returned when there is none.
void FireEffect::FireBullet(engine::Vec3 position, engine::Quat rotation, int32_t damage, IAttacker* attacker) {
    Weapon* w = weapon.Get();
    engine::GameObject* obj = ObjectPoolManager::CreatePooled(bullet, position, rotation);
    if (!obj) return;
    IProjectile* p = obj->GetComponent<IProjectile>();
    if (!p) return;
    // Each bullet rolls for itself, so one spread volley can mix critical and plain hits. Critical
    // damage is rounded up to a whole number.
    const bool critical = engine::Random::Shared().Value() < w->CritProbability();
    if (critical) damage = MathUtil::CeilToInt(static_cast<float>(damage) * Weapon::critMultiplier);
    RunReport::Add("player", "shotsFired", 1);
    if (critical) RunReport::Add("player", "crits", 1);
    p->Init(attacker, damage, w->Range(), w->Ricochet(), w->Pierce(), critical, w->Chain(), nullptr);
    p->Cast(isAuthority, false, raycastHitsArray, raycastHitsSorted, nullptr);
}

engine::Sequence FireEffect::Volley() {
    nextAttack = Now() + AttackPeriod();
    castStartTime = Now();
    IAttacker* attacker = Attacker();
    // Reads the muzzle index before it advances below, so the swing belongs to the muzzle about to
    // fire: even indices are the right hand.
    if (attacker) attacker->DoAttackAnimation(attackOriginIndex % 2 == 0);
    Weapon* w = weapon.Get();
    if (!attacker || attacker->IsDead() || !w) {
        doingAttack = false;
        co_return;
    }
    // Without muzzles the controller itself is the muzzle.
    engine::GameObject* origin = &gameObject();
    if (!attackOrigins.empty()) {
        // The index is public and the list can change, hence the clamp before use. With two
        // muzzles the index then runs 0, 1, 0, 1; a muzzle that no longer exists still takes its
        // turn, fired from the controller's own position.
        attackOriginIndex = std::clamp<int32_t>(attackOriginIndex, 0, static_cast<int32_t>(attackOrigins.size()) - 1);
        if (engine::GameObject* o = attackOrigins[static_cast<size_t>(attackOriginIndex)].Get()) origin = o;
        attackOriginIndex = (attackOriginIndex + 1) % static_cast<int32_t>(attackOrigins.size());
    }
    const engine::Vec3 position = origin->transform().position();
    engine::Vec3 forward = origin->transform().forward();
    // Bullets fly level however the muzzle is tilted.
    forward.y = 0;
    const engine::Quat base = engine::Rotation::LookRotation(forward);

    const int32_t n = w->SpreadShots();
    // A single shot also has to stay out of the loop because n - 1 would be a zero divisor there.
    if (n < 2) {
        FireBullet(position, base, w->Damage(), attacker);
    } else {
        const float s = w->SpreadAngle();
        const engine::Vec3 up(0.0f, 1.0f, 0.0f);
        for (int32_t i = 0; i < n; ++i) {
            // h covers half the angle to each side and the bullet turns by 2h, so the fan reaches
            // from -s to s. With n = 3, s = 20 and damage 10, h is -10, 0, 10, the turns are -20,
            // 0, 20, the falloff is 0.65, 1, 0.65 and the damage 7, 10, 7 after rounding up.
            const float h = (static_cast<float>(i) / static_cast<float>(n - 1) - 0.5f) * s;
            const float falloff = MathUtil::Lerp(1.0f, 0.65f, MathUtil::InverseLerp(0.0f, s, std::fabs(2 * h)));
            const int32_t damage = MathUtil::CeilToInt(falloff * static_cast<float>(w->Damage()));
            FireBullet(position, base * engine::Rotation::AngleAxis(2 * h, up), damage, attacker);
        }
    }
    totalCastTime = Now() - castStartTime;
    // The max keeps the wait from going negative when casting took longer than the attack period.
    co_await Util::WaitForSeconds(std::max(0.0f, AttackPeriod() - totalCastTime), 0.1f);
}
