/*
 * Flies a lobbed projectile along two curves and handles its landing marker. Cast fixes the end
 * points and the flight time, Fly places the shot by its flight fraction, and OnLateFrame eases
 * the marker toward the scale that Cast, Fly and WindDownAndDestroy set. landingPos must be set
 * before Cast.
 */
#include "enemies/VolleyProjectile.h"

#include "core/GameObject.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "math/MathUtil.h"
#include "math/Rotation.h"

void VolleyProjectile::Cast(bool castDoesHit, bool, std::span<engine::RaycastHit>,
                            std::vector<engine::RaycastHit>&, IEnemy*) {
    doesHit = castDoesHit;
    const engine::Vec3 start = transform().position();
    targetPos = landingPos + engine::Vec3(0, 0.1f, 0);
    BeginFlight(start, landingPos);
    // A speed of 5 gives 2 s; a speed of zero or less gives no flight time, so the first Fly ends
    // it.
    castEndTime = castStartTime + (speed > 0 ? 10.0f / speed : 0.0f);
    targetObjTargetScale = engine::Vec3(0.0f);
    if (engine::GameObject* marker = targetObj.Get()) marker->transform().SetLocalScale(engine::Vec3(0.0f));
    lastPosition = start;
    t = 0;
}

void VolleyProjectile::Fly() {
    const float now = static_cast<float>(engine::Time::time());
    if (now >= castEndTime) {
        EndFlight();
        return;
    }
    const float span = castEndTime - castStartTime;
    t = span > 0 ? engine::MathUtil::Clamp01((now - castStartTime) / span) : 1.0f;
    const engine::Vec3 position =
        castStartPos + (castEndPos - castStartPos) * engine::MathUtil::Clamp01(travelCurve.Evaluate(t)) +
        engine::Vec3(0, 1, 0) * ceiling * arcCurve.Evaluate(t);
    transform().SetPosition(position);
    if (t > 0.5f) targetObjTargetScale = engine::Vec3(1.0f);
    delta = position - lastPosition;
    // A shot that has barely moved has no direction to face and keeps its rotation.
    if (glm::length(delta) > 1e-6f)
        transform().SetRotation(engine::Rotation::LookRotation(delta, transform().up()));
    lastPosition = position;
}

void VolleyProjectile::OnLateFrame() {
    engine::GameObject* marker = targetObj.Get();
    if (!marker) return;
    // The clamp stops the scale overshooting on frames longer than 0.2 s.
    const float f = engine::MathUtil::Clamp01(5.0f * engine::Time::deltaTime());
    const engine::Vec3 scale = marker->transform().localScale();
    marker->transform().SetLocalScale(scale + (targetObjTargetScale - scale) * f);
    marker->transform().SetPositionAndRotation(targetPos, engine::Quat(1, 0, 0, 0));
}

void VolleyProjectile::WindDownAndDestroy() {
    // OnLateFrame shrinks the marker from here on.
    targetObjTargetScale = engine::Vec3(0.0f);
    EnemyProjectile::WindDownAndDestroy();
}
