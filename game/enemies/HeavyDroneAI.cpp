/*
 * Flies a drone along legs that meet at right angles and lets it stop to sweep its guns round.
 * SetNextTarget chooses a leg and Cruise moves along it frame by frame, while SweepAsync turns the
 * body and fires. The two share the attacking and pointToTarget flags: a sweep sets them so that
 * Cruise brakes and leaves the rotation alone, and they stay that way until SetNextTarget is
 * called again. Shots pass through SyncedAttack, by remote call when the drone has a network id.
 */
#include "enemies/HeavyDroneAI.h"

#include <algorithm>
#include <cmath>

#include "core/GameObject.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "enemies/EnemyWorld.h"
#include "enemies/HeavyDroneAIController.h"
#include "math/MathUtil.h"
#include "math/Random.h"
#include "math/Rotation.h"
#include "net/NetworkView.h"
#include "net/RpcRegistry.h"
#include "player/IProjectile.h"
#include "services/Util.h"

namespace {
const engine::Vec3 kUp(0, 1, 0);

engine::Vec3 Flat(engine::Vec3 v) {
    return {v.x, 0, v.z};
}

// Rotates about the world's up axis; 90 degrees takes +Z to +X.
engine::Vec3 Turn(engine::Vec3 v, float degrees) {
    return glm::angleAxis(glm::radians(degrees), kUp) * v;
}
} // namespace

void HeavyDroneAI::RegisterRemoteCalls() {
    engine::RpcRegistry::Register<HeavyDroneAI>("SyncedAttack", &HeavyDroneAI::SyncedAttack);
}

void HeavyDroneAI::OnStart() {
    // A static local is initialised once, so the remote call is registered by the first drone to
    // start and not again by later ones.
    static const bool registered = (RegisterRemoteCalls(), true);
    (void)registered;
    GeneralAI::OnStart();
    raycastHitsSorted.reserve(raycastHitsArray.size());
    // Starting with its own position as the target makes the drone count as arrived, instead of
    // drifting towards the world origin.
    targetPosition = transform().position();
    const engine::Vec3 forward = Flat(transform().forward());
    const engine::Vec3 base = glm::length(forward) > 1e-5f ? glm::normalize(forward) : engine::Vec3(0, 0, 1);
    // A random number of quarter turns from the initial facing, which lines up all later legs with
    // it.
    nextWanderDirection = Turn(base, static_cast<float>(engine::Random::Shared().Range(0, 4)) * 90.0f);
    transform().SetRotation(engine::Rotation::LookRotation(nextWanderDirection));
}

void HeavyDroneAI::SetNextTarget(int tries) {
    const engine::Vec3 position = transform().position();
    const float length = engine::Random::Shared().Range(5.0f, 20.0f);
    const engine::Vec3 p = EnemyWorld::NavRaycast(position, position + nextWanderDirection * length, navGroup);
    const float reach = glm::distance(position, p);
    // Longer legs stop up to half a unit short of the point reached: a reach of 12 gives a target
    // 11.5 to 12 units away. Legs of 3 units or less are used whole.
    if (reach > 3.0f)
        targetPosition = position + (p - position) / reach * (reach - engine::Random::Shared().Range(0.0f, 0.5f));
    else
        targetPosition = p;
    // Picks the turn for the leg after this one: a quarter turn to either side has weight 5 and
    // turning back has weight 1, so the path never carries straight on.
    const int c = Util::WeightedChoice(weights, choices);
    nextWanderDirection = Turn(nextWanderDirection, static_cast<float>(c) * 90.0f);
    // A target under 1 unit away would already count as reached by AtTarget. The direction has
    // just been turned, so the retry looks another way; when the tries run out, the short leg is
    // accepted.
    if (tries > 0 && glm::distance(position, targetPosition) < 1.0f) {
        SetNextTarget(tries - 1);
        return;
    }
    pointToTarget = true;
    attacking = false;
}

bool HeavyDroneAI::AtTarget() {
    return glm::distance(transform().position(), targetPosition) < 1.0f;
}

void HeavyDroneAI::Idle() {
    if (dead) return;
    SetAnimBool("Idle", true);
    SetAnimBool("Look Around", false);
    SetAnimBool("Fire Attack Front", false);
}

void HeavyDroneAI::Attack(SinglePlayerNetworkedPlayer* targetPlayer) {
    Sweep(targetPlayer, [this] {
        // The controller is looked up when the sweep ends, not when it begins.
        if (auto* controller = dynamic_cast<HeavyDroneAIController*>(aiController())) controller->OnFinishedAttack();
    });
}

void HeavyDroneAI::Sweep(SinglePlayerNetworkedPlayer* targetPlayer, std::function<void()> onFinished) {
    StartSequence(SweepAsync(EnemyWorld::PlayerHandle(targetPlayer), std::move(onFinished)));
}

engine::Sequence HeavyDroneAI::SweepAsync(engine::Handle<SinglePlayerNetworkedPlayer> targetPlayer,
                                          std::function<void()> onFinished) {
    pointToTarget = false;
    attacking = true;
    SetAnimBool("Look Around", false);
    SetAnimBool("Fire Attack Front", true);
    EnemyWorld::PlaySoundAt(sweepSound, transform().position(), 0.8f);

    // The angle is measured once, so moving during the sweep does not change it. Without a player
    // it stays 0, which SweepFor turns into the minimum of 90 degrees to the right.
    float a = 0;
    if (engine::Transform* at = EnemyWorld::PlayerTransform(EnemyWorld::ResolvePlayer(targetPlayer))) {
        const engine::Vec3 to = Flat(at->position() - transform().position());
        if (glm::length(to) > 1e-5f) a = Util::AngleSigned(Flat(transform().forward()), to, kUp);
    }
    const SweepShape sweep = SweepFor(a);
    const float rate = sweep.direction * attackRotateSpeed;
    // A target 100 degrees to the left gives a sweep of 200 degrees, which takes about 3.3 seconds
    // at 60 degrees per second. A speed of zero or less gives no duration, so the loop is skipped
    // and the sweep finishes at once.
    const float duration = attackRotateSpeed > 0 ? sweep.degrees / attackRotateSpeed : 0.0f;
    const float step = 1.0f / static_cast<float>(std::max(1, attackShots));
    // Must be slightly above zero: progress starts at 0 and a shot needs it to pass from below the
    // threshold to the threshold or beyond. With 8 shots the thresholds are 0.001, 0.126 and so on
    // up to 0.876.
    float nextShot = 0.001f;
    float lastProgress = 0;
    muzzleIndex = 0;
    shots = 0;
    const double begin = engine::Time::time();
    while (engine::Time::time() - begin < duration) {
        // A drone that dies leaves without calling onFinished, so its controller is not told of a
        // finished attack.
        if (dead) co_return;
        const float elapsed = static_cast<float>(engine::Time::time() - begin);
        // Firing progress stays at 0 for the first quarter of the sweep, then runs to 1 over the
        // rest. In a sweep of 3.3 seconds the guns stay silent for about 0.8.
        const float f = std::clamp((elapsed / duration - kQuietShare) / (1.0f - kQuietShare), 0.0f, 1.0f);
        if (lastProgress < nextShot && f >= nextShot) {
            FireNextMuzzle();
            ++shots;
            nextShot += step;
        }
        lastProgress = f;
        transform().SetRotation(engine::Rotation::AngleAxis(rate * engine::Time::deltaTime(), kUp) *
                                transform().rotation());
        co_await engine::Wait::NextFrame();
    }
    if (dead) co_return;
    if (onFinished) onFinished();
}

void HeavyDroneAI::FireNextMuzzle() {
    engine::GameObject* muzzle = nullptr;
    if (!muzzles.empty()) {
        // Muzzles take turns and wrap round to the first. If the list is empty or the muzzle's
        // object is gone, the shot leaves from the drone's own transform.
        muzzle = muzzles[static_cast<size_t>(muzzleIndex) % muzzles.size()].Get();
        muzzleIndex = (muzzleIndex + 1) % static_cast<int>(muzzles.size());
    }
    const engine::Transform& from = muzzle ? muzzle->transform() : transform();
    const engine::Vec3 position = from.position();
    const engine::Quat orientation = from.rotation();
    engine::NetworkView* view = GetNetworkView();
    // The pose is sent along, so each receiver places the shot where the sender's muzzle was and
    // not where its own copy of the drone points. Without a network id the shot is made locally.
    if (view && view->viewId() != 0)
        view->RPC("SyncedAttack", engine::RpcTarget::All, position, orientation);
    else
        SyncedAttack(position, orientation);
}

void HeavyDroneAI::SyncedAttack(engine::Vec3 position, engine::Quat orientation) {
    engine::GameObject* shot = EnemyWorld::CreatePooled(attackPrefab, position, orientation);
    if (!shot) return;
    IProjectile* projectile = shot->GetComponent<IProjectile>();
    if (!projectile) return;
    // Owner and damage are set before the cast, which starts the shot.
    projectile->Init(this, attackDamage);
    projectile->Cast(IsMine(), true, raycastHitsArray, raycastHitsSorted, nullptr);
}

void HeavyDroneAI::Cruise(float dt) {
    const engine::Vec3 position = transform().position();
    if (attacking)
        speed = engine::MathUtil::MoveTowards(speed, 0.0f, kStopEase * dt);
    else if (AtTarget())
        speed = engine::MathUtil::MoveTowards(speed, 0.0f, kCruiseEase * dt);
    else
        speed = engine::MathUtil::MoveTowards(speed, glm::distance(position, targetPosition), kCruiseEase * dt);
    // Needed because the wanted speed equals the distance, which can be as much as 20 on a long
    // leg.
    speed = std::min(speed, kTopSpeed);
    // Also runs during a sweep, so the drone glides on along its leg until the stronger braking
    // has used up its speed, at most half a second from top speed.
    if (position != targetPosition)
        transform().SetPosition(engine::MathUtil::MoveTowards(position, targetPosition, speed * dt));
    if (pointToTarget) {
        // The height difference is dropped so that the drone stays level, and a direction too
        // short to define a heading leaves the rotation as it is.
        const engine::Vec3 v = Flat(targetPosition - transform().position());
        if (glm::length(v) > 1e-5f) {
            rotToTarget = engine::Rotation::LookRotation(v);
            transform().SetRotation(engine::Rotation::Slerp(transform().rotation(), rotToTarget, 2.0f * dt));
        }
    }
}

void HeavyDroneAI::AIMovement() {
    Cruise(engine::Time::deltaTime());
}
