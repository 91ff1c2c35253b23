#pragma once
// Whoever fires a shot: the player character and every enemy body. Projectiles keep their shooter as
// an IAttacker to ask who fired, whether it is an enemy and whether it is still alive.
namespace engine {
class NetworkView;
}

class IAttacker {
public:
    virtual engine::NetworkView* GetNetworkView() = 0;
    virtual bool IsEnemy() = 0;
    virtual bool IsDead() = 0;
    virtual void DoAttackAnimation(bool right) = 0;

protected:
    ~IAttacker() = default;
};
