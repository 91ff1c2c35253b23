/*
 * Flies a pooled shot along a segment fixed when it is cast. Init supplies the shooter and damage
 * and has to come before Cast, which finds the end point and starts the flight. OnFrame then moves
 * the shot until its time runs out or it enters a player's collider. Both endings reach
 * WindDownAndDestroy, which deals any splash, hides the shot and later hands it back to the pool.
 */
#include "enemies/EnemyProjectile.h"

#include <algorithm>
#include <cmath>

#include "core/GameObject.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "enemies/EnemyWorld.h"
#include "enemies/IEnemy.h"
#include "math/MathUtil.h"
#include "net/NetworkView.h"
#include "physics/Collider.h"
#include "physics/Physics.h"
#include "player/IAttacker.h"
#include "render/ParticleSystem.h"
#include "render/RenderComponent.h"
#include "services/Util.h"

namespace {
float Now() {
    return static_cast<float>(engine::Time::time());
}
} // namespace

IAttacker* EnemyProjectile::attacker() {
    // The raw pointer cannot tell that the shooter is gone, so the component handle is asked
    // first.
    return attackerAlive_ ? attacker_ : nullptr;
}

void EnemyProjectile::Init(IAttacker* shooter, int shotDamage) {
    attacker_ = shooter;
    attackerAlive_ = engine::Handle<engine::Component>(dynamic_cast<engine::Component*>(shooter));
    damage = shotDamage;
}

// The unnamed arguments have no effect on this shot; only the range is added to the short form.
void EnemyProjectile::Init(IAttacker* shooter, int shotDamage, float shotRange, bool, bool, bool, int,
                           const std::vector<IEnemy*>*) {
    Init(shooter, shotDamage);
    range = shotRange;
}

void EnemyProjectile::Cast(bool castDoesHit, bool, std::span<engine::RaycastHit>,
                           std::vector<engine::RaycastHit>&, IEnemy*) {
    doesHit = castDoesHit;
    const engine::Vec3 start = transform().position();
    engine::Vec3 end = start + transform().forward() * range;
    hit = {};
    // Walls are tested once, here, so an occluder that moves into the path later does not stop the
    // shot. At speed 40 with a wall 10 units away, the flight lasts 0.25 seconds.
    if (engine::Physics::Linecast(start, end, hit, EnemyWorld::OccluderMask(), engine::QueryTriggers::Ignore))
        end = hit.point;
    // BeginFlight sets castEndTime to the start time, so the real end time must be written after
    // it.
    BeginFlight(start, end);
    // A shot without speed would hover at the muzzle and never return to its pool: it ends at once.
    castEndTime = speed > 0 ? castStartTime + glm::distance(start, end) / speed : castStartTime;
}

void EnemyProjectile::BeginFlight(engine::Vec3 start, engine::Vec3 end) {
    // A wind-down still pending from an earlier end (a shot that idled a frame before its cast)
    // would return this flight to the pool halfway.
    StopAllSequences();
    windingDown = false;
    castStartPos = start;
    castEndPos = end;
    castStartTime = Now();
    castEndTime = castStartTime;
    // A shot that does not hit flies for show, with its own collider off.
    if (engine::Collider* own = gameObject().GetComponent<engine::Collider>()) own->SetEnabled(doesHit);
    SetVisuals(true);
    EnemyWorld::PlaySoundAt(shootSound, start, 1.0f);
    // The object is reused, and a player left from the last flight would be taken for this one's
    // direct hit.
    hitPlayer.Reset();
}

void EnemyProjectile::SetVisuals(bool on) {
    for (const auto& r : mainVisuals)
        if (engine::RenderComponent* renderer = r.Get()) renderer->SetEnabled(on);
    // The particle systems are gathered on the first call and kept for later flights.
    if (!particlesCached_) {
        std::vector<engine::ParticleSystem*> found;
        gameObject().GetComponentsInChildren<engine::ParticleSystem>(found, true);
        for (engine::ParticleSystem* p : found)
            particles_.emplace_back(p);
        particlesCached_ = true;
    }
    for (const auto& p : particles_)
        if (engine::ParticleSystem* system = p.Get()) system->playing = on;
}

void EnemyProjectile::OnFrame() {
    if (!windingDown) Fly();
}

void EnemyProjectile::Fly() {
    const float now = Now();
    if (now > castEndTime) {
        EndFlight();
        return;
    }
    const float span = castEndTime - castStartTime;
    // A flight of no length counts as complete, which avoids dividing by zero.
    const float f = span > 0 ? engine::MathUtil::Clamp01((now - castStartTime) / span) : 1.0f;
    transform().SetPosition(castStartPos + (castEndPos - castStartPos) * f);
}

void EnemyProjectile::EndFlight() {
    if (doesHit) EnemyWorld::DoEffect(impactEffect_world, transform().position(), transform().rotation(), 0);
    WindDownAndDestroy();
}

void EnemyProjectile::OnTriggerEnter(engine::Collider& other) {
    // The collider stays enabled during the wind-down, so without this test a spent shot could hit
    // again.
    if (windingDown) return;
    SinglePlayerNetworkedPlayer* player = EnemyWorld::PlayerForCollider(&other);
    if (!player) return;
    // Stored before the wind-down so that the splash can leave out the player who takes the direct
    // hit.
    hitPlayer = EnemyWorld::PlayerHandle(player);
    if (doesHit) {
        EnemyWorld::DoEffect(impactEffect_enemy, transform().position(), transform().rotation(), 0);
        SendHitCheck(player, damage);
    }
    WindDownAndDestroy();
}

void EnemyProjectile::SendHitCheck(SinglePlayerNetworkedPlayer* player, int amount) {
    IAttacker* shooter = attacker();
    engine::NetworkView* view = shooter ? shooter->GetNetworkView() : nullptr;
    // A shot that outlives its shooter still sends its hit, with -1 as the view id.
    EnemyWorld::SendHitCheck(player, amount, transform().position(), transform().forward(),
                             view ? view->viewId() : -1);
}

void EnemyProjectile::WindDownAndDestroy() {
    if (windingDown) return;
    if (doesHit && splashRadius > 0) {
        hitPlayerCount = 0;
        // The direct hit goes in first, so the search below passes over that player.
        if (SinglePlayerNetworkedPlayer* direct = EnemyWorld::ResolvePlayer(hitPlayer))
            hitPlayers[hitPlayerCount++] = direct;
        const engine::Vec3 centre = transform().position();
        const int found = engine::Physics::OverlapSphere(
            centre, splashRadius, splashColliders, EnemyWorld::PlayerMask(), engine::QueryTriggers::Ignore);
        for (int i = 0; i < found; ++i) {
            SinglePlayerNetworkedPlayer* player =
                EnemyWorld::PlayerForCollider(splashColliders[static_cast<size_t>(i)]);
            // Only the slots before this point belong to the current impact; later ones may hold
            // pointers from earlier shots.
            const auto hurt = hitPlayers.begin() + static_cast<std::ptrdiff_t>(hitPlayerCount);
            if (!player || std::find(hitPlayers.begin(), hurt, player) != hurt || hitPlayerCount == hitPlayers.size())
                continue;
            const engine::Transform* at = EnemyWorld::PlayerTransform(player);
            const float d = at ? glm::distance(centre, at->position()) : 0.0f;
            // With damage 50, radius 4 and a player 2 units away, the curve is read at 0.5; if it
            // gives 0.45, the 22.5 is rounded up to 23. A player without a transform is treated as
            // standing at the centre.
            const float c = engine::MathUtil::Clamp01(
                splashFalloffCurve.Evaluate(engine::MathUtil::Clamp01(d / splashRadius)));
            SendHitCheck(player, static_cast<int>(std::ceil(static_cast<float>(damage) * c)));
            hitPlayers[hitPlayerCount++] = player;
        }
        // The shot waits in its pool between flights and must not keep pointers to colliders that
        // may be gone by then.
        splashColliders.fill(nullptr);
    }
    SetVisuals(false);
    windingDown = true;
    StartSequence(DestroyAfter(windDownTime));
}

engine::Sequence EnemyProjectile::DestroyAfter(float seconds) {
    co_await engine::Wait::Seconds(seconds);
    DestroyPooled();
}

void EnemyProjectile::TryPurge(IEnemy* tryAttacker) {
    IAttacker* shooter = attacker();
    // The two interfaces are compared through the game object they sit on. A shot whose shooter is
    // gone is left alone.
    auto* shooterComponent = dynamic_cast<engine::Component*>(shooter);
    if (!tryAttacker || !shooterComponent || &shooterComponent->gameObject() != tryAttacker->GetGameObject())
        return;
    Util::Log("Purging nearby projectile");
    WindDownAndDestroy();
}

void EnemyProjectile::DestroyPooled() {
    windingDown = false;
    EnemyWorld::DestroyPooled(&gameObject());
}
