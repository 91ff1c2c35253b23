#pragma once
// What the rest of the game sees of an enemy; implemented by the enemy body base GeneralAI.
#include <string_view>

#include "session/E_ENEMY_TYPE.h"
#include "session/E_NAV_GROUP.h"

namespace engine {
class GameObject;
class NetworkView;
class Transform;
struct NetPlayer;
} // namespace engine
class SinglePlayerNetworkedPlayer;

class IEnemy {
public:
    // Registration with the current room and the collider registry.
    virtual void Register() = 0;
    virtual void Deregister() = 0;
    virtual engine::NetworkView* GetNetworkView() = 0;
    // damager: the session player whose shot this was (offline, always the local player).
    virtual void Damage(const engine::NetPlayer& damager, int damage, bool crit) = 0;
    virtual void Attack(std::string_view id) = 0;
    virtual engine::Transform* GetTransform() = 0;
    virtual E_NAV_GROUP GetNavGroup() = 0;
    virtual void DoContactDamage(SinglePlayerNetworkedPlayer* player, int damage) = 0;
    virtual engine::GameObject* GetGameObject() = 0;
    virtual E_ENEMY_TYPE GetEnemyType() = 0;
    virtual float GetDifficulty() = 0;
    // A kind this enemy wants to stand next to, drawn at each call; COUNT for none.
    virtual E_ENEMY_TYPE GetGroupEnemyType() = 0;
    virtual bool DoingIntro() = 0;
    virtual void EndIntro() = 0;
    virtual void DoIntroStuff() = 0;
    virtual bool IsDead() = 0;

protected:
    ~IEnemy() = default;
};
