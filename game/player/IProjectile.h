#pragma once
// A pooled shot: the player's bullets and the enemies' projectiles. Init prepares one shot, Cast
// resolves it (the hit-scan walk for bullets) and starts its flight.
#include <span>
#include <vector>

#include "physics/RaycastHit.h"

namespace engine {
class GameObject;
}
class IAttacker;
class IEnemy;

class IProjectile {
public:
    // Prepares with the projectile's own current range, ricochet, pierce, critical and chain settings
    // and no chain list.
    virtual void Init(IAttacker* attacker, int damage) = 0;
    virtual void Init(IAttacker* attacker, int damage, float range, bool ricochet, bool pierce, bool critical,
                      int chain, const std::vector<IEnemy*>* chainEnemies) = 0;
    // hitResultsList is the caller's fixed ray-hit buffer; hitResultsSortList a reusable list the
    // caller owns, so that a cast allocates nothing once warm.
    virtual void Cast(bool doesHit, bool isEnemy, std::span<engine::RaycastHit> hitResultsList,
                      std::vector<engine::RaycastHit>& hitResultsSortList, IEnemy* ignoreEnemy) = 0;
    virtual engine::GameObject* GetGameObject() = 0;

protected:
    ~IProjectile() = default;
};
