#pragma once
// An enemy for tests that does nothing: every operation of the enemy interface is a no-op or a
// plain default (a grunt of difficulty 1 on the small agents' mesh, never dead, no intro). Tests
// derive from it and override what they look at.
#include <string_view>

#include "core/Component.h"
#include "core/GameObject.h"
#include "enemies/IEnemy.h"

class StubEnemy : public engine::Component, public IEnemy {
public:
    void Register() override {}
    void Deregister() override {}
    engine::NetworkView* GetNetworkView() override { return nullptr; }
    void Damage(const engine::NetPlayer&, int, bool) override {}
    void Attack(std::string_view) override {}
    engine::Transform* GetTransform() override { return &transform(); }
    E_NAV_GROUP GetNavGroup() override { return E_NAV_GROUP::SMALL; }
    void DoContactDamage(SinglePlayerNetworkedPlayer*, int) override {}
    engine::GameObject* GetGameObject() override { return &gameObject(); }
    E_ENEMY_TYPE GetEnemyType() override { return E_ENEMY_TYPE::GRUNT; }
    float GetDifficulty() override { return 1; }
    E_ENEMY_TYPE GetGroupEnemyType() override { return E_ENEMY_TYPE::COUNT; }
    bool DoingIntro() override { return false; }
    void EndIntro() override {}
    void DoIntroStuff() override {}
    bool IsDead() override { return false; }
};
