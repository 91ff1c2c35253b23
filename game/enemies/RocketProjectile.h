#pragma once
// An enemy projectile that accelerates from rest to full speed over speedUpTime, flying toward the
// end of its segment for at most 10 seconds.
#include "enemies/EnemyProjectile.h"

class RocketProjectile : public EnemyProjectile {
public:
    static void Describe(engine::TypeBuilder<RocketProjectile>& t) {
        DescribeProjectile(t);
        t.Field("speedUpTime", &RocketProjectile::speedUpTime);
    }
    std::string_view TypeName() const override { return "RocketProjectile"; }

    float speedUpTime = 1;   // game seconds to full speed, > 0
    float realSpeed = 0;     // units per second now
    float fullSpeedTime = 0; // game seconds

    void Cast(bool castDoesHit, bool isEnemy, std::span<engine::RaycastHit> hitResultsList,
              std::vector<engine::RaycastHit>& hitResultsSortList, IEnemy* ignoreEnemy) override;

protected:
    void Fly() override;
};
