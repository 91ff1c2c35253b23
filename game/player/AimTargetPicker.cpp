/*
 * Holds one enemy as the aim target and looks for another when that one is lost. Update is the
 * per-frame entry: it judges the held target first and searches only when none is kept. Search
 * gathers enemies from a physics overlap and hands plain distances, angles and sight flags to
 * Pick, so Pick and Judge stay free of scene state.
 */
#include "player/AimTargetPicker.h"

#include <algorithm>

#include "core/GameObject.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "effects/ColliderDictionaryManager.h"
#include "effects/DynamicsManager.h"
#include "enemies/IEnemy.h"
#include "math/MathUtil.h"
#include "physics/Physics.h"

using engine::MathUtil;
using engine::Vec3;

namespace {

Vec3 Flat(Vec3 v) { return Vec3(v.x, 0.0f, v.z); }

} // namespace

int AimTargetPicker::Pick(std::span<const Candidate> candidates, float range, float acquireAngle, bool withStick) {
    int best = -1;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& c = candidates[i];
        // Written as negated comparisons so that a NaN distance or angle is refused too; a
        // candidate exactly at a limit is out.
        if (!c.visible || !(c.distance < range) || (withStick && !(c.angle < acquireAngle))) continue;
        if (best < 0) {
            best = static_cast<int>(i);
            continue;
        }
        const Candidate& b = candidates[static_cast<size_t>(best)];
        // Strict comparisons leave a full tie with the earlier candidate. Of two enemies at 4
        // units, one at 20 degrees and then one at 5, the second wins with the stick held and the
        // first without it.
        if (c.distance < b.distance || (c.distance == b.distance && withStick && c.angle < b.angle))
            best = static_cast<int>(i);
    }
    return best;
}

AimTargetPicker::Verdict AimTargetPicker::Judge(bool dead, float unseenSeconds, std::optional<float> stickAngle,
                                                float breakAngle) {
    if (dead) return Verdict::Dead;
    if (unseenSeconds >= kSightGrace) return Verdict::OutOfSight;
    // With a break angle of 40, a stick 40 degrees off still keeps the target and 41 drops it.
    if (stickAngle && breakAngle > 0 && *stickAngle > breakAngle) return Verdict::Swung;
    return Verdict::Keep;
}

void AimTargetPicker::Drop() {
    target_ = nullptr;
    object_.Reset();
    unseen_ = 0;
}

IEnemy* AimTargetPicker::target() {
    // target_ is a raw pointer that would dangle once the object is gone, so the handle is checked
    // before the pointer is given out.
    if (target_ && !object_) Drop();
    return target_;
}

bool AimTargetPicker::InSight(Vec3 me, Vec3 enemy) const {
    const Vec3 up(0.0f, kEyeHeight, 0.0f);
    if (obstacleMask_ == 0) obstacleMask_ = engine::Physics::GetMask({"Obstacles"});
    return !engine::Physics::Linecast(me + up, enemy + up, obstacleMask_);
}

IEnemy* AimTargetPicker::Update(Vec3 me, std::optional<Vec3> aim, float range, float acquireAngle, float breakAngle) {
    const double now = engine::Time::time();
    if (IEnemy* held = target()) {
        const Vec3 at = held->GetTransform()->position();
        // One clear frame restarts the count: 0.3 s hidden, a glimpse, then 0.3 s hidden again
        // keeps the target.
        unseen_ = InSight(me, at) ? 0.0f : unseen_ + engine::Time::deltaTime();
        std::optional<float> stickAngle;
        if (aim) stickAngle = MathUtil::Angle(*aim, Flat(at - me));
        if (Judge(held->IsDead(), unseen_, stickAngle, breakAngle) == Verdict::Keep) return held;
        Drop();
        // Makes the time test below pass, so a replacement can be returned by this same call.
        nextSearch_ = now; // look for the next one straight away
    }
    if (now < nextSearch_) return nullptr;
    // Set before the search, so one that finds nothing also waits out the interval.
    nextSearch_ = now + kSearchInterval;
    return Search(me, aim, range, acquireAngle);
}

IEnemy* AimTargetPicker::Search(Vec3 me, std::optional<Vec3> aim, float range, float acquireAngle) {
    if (!(range > 0)) return nullptr;
    const ColliderDictionaryManager* registry = ColliderDictionaryManager::Instance();
    if (!registry) return nullptr;
    const DynamicsManager* dynamics = DynamicsManager::Instance();
    const engine::LayerMask mask = dynamics ? dynamics->enemyMask : engine::Physics::GetMask({"Enemy"});
    const int count = engine::Physics::OverlapSphere(me, range, std::span<engine::Collider*>(found_), mask);
    size_t n = 0;
    for (int i = 0; i < count; ++i) {
        IEnemy* enemy = nullptr;
        if (!registry->TryGet<IEnemy>(found_[static_cast<size_t>(i)], enemy) || !enemy || enemy->IsDead()) continue;
        if (std::find(enemies_.begin(), enemies_.begin() + static_cast<std::ptrdiff_t>(n), enemy) !=
            enemies_.begin() + static_cast<std::ptrdiff_t>(n))
            continue; // another collider of one already listed
        const Vec3 at = enemy->GetTransform()->position();
        enemies_[n] = enemy;
        // Distance is measured flat to the enemy's position, while the overlap reacts to its
        // colliders. With a range of 10, an enemy standing at 10.4 can be found by its collider
        // and is then refused by Pick.
        candidates_[n] = Candidate{MathUtil::Magnitude(Flat(at - me)), aim ? MathUtil::Angle(*aim, Flat(at - me)) : 0.0f,
                                   InSight(me, at)};
        ++n;
    }
    const int best = Pick(std::span<const Candidate>(candidates_.data(), n), range, acquireAngle, aim.has_value());
    if (best < 0) return nullptr;
    target_ = enemies_[static_cast<size_t>(best)];
    object_ = engine::Handle<engine::GameObject>(target_->GetGameObject());
    unseen_ = 0;
    return target_;
}
