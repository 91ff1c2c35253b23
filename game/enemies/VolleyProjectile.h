#pragma once
// An enemy projectile lobbed in a high arc to a landing point chosen by the shooter, with a landing
// marker that grows on the ground during the second half of the flight. Every volley flies for
// 10 / speed seconds whatever the distance.
#include "enemies/EnemyProjectile.h"

class VolleyProjectile : public EnemyProjectile {
public:
    static void Describe(engine::TypeBuilder<VolleyProjectile>& t) {
        DescribeProjectile(t);
        t.Field("ceiling", &VolleyProjectile::ceiling);
        t.Field("travelCurve", &VolleyProjectile::travelCurve);
        t.Field("arcCurve", &VolleyProjectile::arcCurve);
        t.Field("targetObj", &VolleyProjectile::targetObj);
        t.Field("speedUpTime", &VolleyProjectile::speedUpTime);
    }
    std::string_view TypeName() const override { return "VolleyProjectile"; }

    float ceiling = 30;                           // units, peak height of the arc
    engine::Curve travelCurve;                    // ground progress by flight fraction, [0, 1] -> [0, 1]
    engine::Curve arcCurve;                       // height fraction of ceiling by flight fraction
    engine::Handle<engine::GameObject> targetObj; // the landing marker
    engine::Vec3 landingPos{0.0f};                // set by the shooter before Cast
    engine::Handle<engine::GameObject> target;    // recorded for the shooter
    float volleyRadius = 0;                       // recorded for the shooter
    engine::Vec3 targetObjTargetScale{0.0f};
    engine::Vec3 targetPos{0.0f};
    float t = 0; // flight fraction
    engine::Vec3 lastPosition{0.0f};
    engine::Vec3 delta{0.0f};
    float speedUpTime = 1; // kept for content; the arc does not use it

    void Cast(bool castDoesHit, bool isEnemy, std::span<engine::RaycastHit> hitResultsList,
              std::vector<engine::RaycastHit>& hitResultsSortList, IEnemy* ignoreEnemy) override;
    void WindDownAndDestroy() override;

protected:
    void Fly() override;
    void OnLateFrame() override;
};
