/*
 * Flies a rocket toward castEndPos at a speed that grows linearly from rest. Cast sets the times,
 * then each Fly call moves one step until arrival or timeout.
 */
#include "enemies/RocketProjectile.h"

#include "core/Time.h"
#include "core/Transform.h"
#include "math/MathUtil.h"

void RocketProjectile::Cast(bool castDoesHit, bool isEnemy, std::span<engine::RaycastHit> hitResultsList,
                            std::vector<engine::RaycastHit>& hitResultsSortList, IEnemy* ignoreEnemy) {
    // The lines below read castStartTime and replace castEndTime, so the base call comes first.
    EnemyProjectile::Cast(castDoesHit, isEnemy, hitResultsList, hitResultsSortList, ignoreEnemy);
    castEndTime = castStartTime + 10.0f; // a cap on the flight, not its duration
    realSpeed = 0;
    fullSpeedTime = castStartTime + speedUpTime;
}

void RocketProjectile::Fly() {
    const float now = static_cast<float>(engine::Time::time());
    const engine::Vec3 position = transform().position();
    if (now <= castEndTime && position != castEndPos) {
        const float ramp =
            speedUpTime > 0 ? engine::MathUtil::Clamp01((now - castStartTime) / speedUpTime) : 1.0f;
        realSpeed = speed * ramp;
        // MoveTowards lands exactly on the end point, so the comparison above can detect arrival.
        // With speedUpTime 2, the rocket moves at a quarter of speed after half a second.
        transform().SetPosition(
            engine::MathUtil::MoveTowards(position, castEndPos, realSpeed * engine::Time::deltaTime()));
        return;
    }
    EndFlight();
}
