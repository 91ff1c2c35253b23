#pragma once
// A headless world for the gun: every content type registered, physics for the bullets' casts, and
// stand-ins for the shooter and the enemies (spheres of radius 0.5 on the enemy layer) beside walls.
#include <memory>
#include <string>
#include <vector>

#include "GameTypes.h"
#include "content/TemplateLibrary.h"
#include "content/TypeRegistry.h"
#include "core/GameObject.h"
#include "core/Time.h"
#include "effects/DynamicsManager.h"
#include "enemies/IEnemy.h"
#include "game/StubEnemy.h"
#include "math/Random.h"
#include "physics/BoxCollider.h"
#include "physics/LayerMask.h"
#include "physics/PhysicsSystem.h"
#include "physics/SphereCollider.h"
#include "player/IAttacker.h"
#include "services/RunReport.h"
#include "support/HeadlessWorld.h"

namespace firing_test {

constexpr int kEnemyLayer = 9;
constexpr int kWallLayer = 10;

// An enemy that records the damage it takes.
class StandInEnemy : public StubEnemy {
public:
    std::vector<int> hits;
    std::vector<bool> crits;
    int Total() const {
        int t = 0;
        for (int h : hits) t += h;
        return t;
    }

    void Damage(const engine::NetPlayer&, int damage, bool crit) override {
        hits.push_back(damage);
        crits.push_back(crit);
    }
};

// The character holding the gun.
class StandInShooter : public engine::Component, public IAttacker {
public:
    bool dead = false;
    std::vector<bool> animations; // DoAttackAnimation(right) in order
    engine::NetworkView* GetNetworkView() override { return nullptr; }
    bool IsEnemy() override { return false; }
    bool IsDead() override { return dead; }
    void DoAttackAnimation(bool right) override { animations.push_back(right); }
};

// A bullet that flies at 20 units/s, lingers 0.5 s at its end point and plays no effects.
inline constexpr const char* kBullet = R"({
  "name": "Bullet",
  "components": [{"type": "BulletTracer", "speed": 20, "timeToLive": 0.5}]
})";

class FiringWorld {
public:
    FiringWorld() : library(std::string(BREACHLINE_SOURCE_DIR) + "/content", registry) {
        RegisterGameTypes(registry);
        previous_ = engine::TemplateLibrary::Current();
        engine::TemplateLibrary::SetCurrent(&library);
        engine::Random::Shared().InitState(11);
        RunReport::Reset();
        auto* dynamics = world.Create("Dynamics")->AddComponent<DynamicsManager>();
        dynamics->attackMask = engine::LayerBit(kEnemyLayer) | engine::LayerBit(kWallLayer);
        dynamics->enemyMask = engine::LayerBit(kEnemyLayer);
        dynamics->occluderMask = engine::LayerBit(kWallLayer);
        bulletTemplate = library.LoadFromText("Test/Bullet", kBullet);
    }
    ~FiringWorld() { engine::TemplateLibrary::SetCurrent(previous_); }

    StandInEnemy* Enemy(engine::Vec3 at) {
        engine::GameObject* o = world.Create("Enemy");
        o->SetLayer(kEnemyLayer);
        o->transform().SetPosition(at);
        o->AddComponent<engine::SphereCollider>();
        return o->AddComponent<StandInEnemy>();
    }
    engine::GameObject* Wall(engine::Vec3 at, engine::Vec3 size) {
        engine::GameObject* o = world.Create("Wall");
        o->SetLayer(kWallLayer);
        o->transform().SetPosition(at);
        o->AddComponent<engine::BoxCollider>()->size = size;
        return o;
    }
    StandInShooter* Shooter() { return world.Create("Shooter")->AddComponent<StandInShooter>(); }

    // Steps frames for `seconds` of game time.
    void Run(double seconds) {
        const double end = engine::Time::time() + seconds;
        while (engine::Time::time() < end - 1e-9) world.Step();
    }

    engine::TypeRegistry registry;
    engine::TemplateLibrary library;
    testing_support::HeadlessWorld world{1.0f / 60.0f};
    engine::PhysicsSystem physics{world.runtime()};
    const engine::Template* bulletTemplate = nullptr;

private:
    engine::TemplateLibrary* previous_ = nullptr;
};

} // namespace firing_test
