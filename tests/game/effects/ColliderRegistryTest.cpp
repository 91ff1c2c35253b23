#include <gtest/gtest.h>

#include "core/GameObject.h"
#include "core/Runtime.h"
#include "effects/ColliderDictionaryManager.h"
#include "enemies/IEnemy.h"
#include "physics/BoxCollider.h"
#include "player/SinglePlayerNetworkedPlayer.h"
#include "physics/SphereCollider.h"
#include "support/HeadlessWorld.h"

using engine::GameObject;

namespace {

// An enemy the registry can hold: it only stores the pointer and checks that the component lives.
struct FakeEnemy : engine::Component, IEnemy {
    void Register() override {}
    void Deregister() override {}
    engine::NetworkView* GetNetworkView() override { return nullptr; }
    void Damage(const engine::NetPlayer&, int, bool) override {}
    void Attack(std::string_view) override {}
    engine::Transform* GetTransform() override { return nullptr; }
    E_NAV_GROUP GetNavGroup() override { return E_NAV_GROUP::SMALL; }
    void DoContactDamage(SinglePlayerNetworkedPlayer*, int) override {}
    engine::GameObject* GetGameObject() override { return nullptr; }
    E_ENEMY_TYPE GetEnemyType() override { return E_ENEMY_TYPE{}; }
    float GetDifficulty() override { return 0; }
    E_ENEMY_TYPE GetGroupEnemyType() override { return E_ENEMY_TYPE{}; }
    bool DoingIntro() override { return false; }
    void EndIntro() override {}
    void DoIntroStuff() override {}
    bool IsDead() override { return false; }
};

struct ColliderRegistry : ::testing::Test {
    testing_support::HeadlessWorld w;
    ColliderDictionaryManager* registry = w.Create("Managers")->AddComponent<ColliderDictionaryManager>();
    GameObject* body = w.Create("Enemy");
    engine::BoxCollider* hull = body->AddComponent<engine::BoxCollider>();
    engine::SphereCollider* head = body->AddComponent<engine::SphereCollider>();
    IEnemy* enemy = body->AddComponent<FakeEnemy>();
    IEnemy* otherEnemy = w.Create("Other enemy")->AddComponent<FakeEnemy>();
    // Added to an inactive object, the player component stays a plain record: no hook runs.
    SinglePlayerNetworkedPlayer* player = [this] {
        GameObject* o = w.Create("Player");
        o->SetActive(false);
        return o->AddComponent<SinglePlayerNetworkedPlayer>();
    }();
};

} // namespace

TEST_F(ColliderRegistry, KindsAreSeparateAndTheFirstEntryStays) {
    ASSERT_EQ(ColliderDictionaryManager::Instance(), registry);
    registry->Register<IEnemy>(hull, enemy);
    registry->Register<SinglePlayerNetworkedPlayer>(head, player);

    IEnemy* foundEnemy = nullptr;
    SinglePlayerNetworkedPlayer* foundPlayer = nullptr;
    EXPECT_TRUE(registry->TryGet<IEnemy>(hull, foundEnemy));
    EXPECT_EQ(foundEnemy, enemy);
    // A collider registered for the player is not an enemy, and the other way round.
    EXPECT_FALSE(registry->TryGet<IEnemy>(head, foundEnemy));
    EXPECT_EQ(foundEnemy, nullptr);
    EXPECT_FALSE(registry->TryGet<SinglePlayerNetworkedPlayer>(hull, foundPlayer));
    EXPECT_TRUE(registry->TryGet<SinglePlayerNetworkedPlayer>(head, foundPlayer));
    EXPECT_EQ(foundPlayer, player);

    // A second registration under the same kind is ignored; missing arguments are ignored.
    registry->Register<IEnemy>(hull, otherEnemy);
    registry->Register<IEnemy>(nullptr, enemy);
    registry->Register<IEnemy>(head, static_cast<IEnemy*>(nullptr));
    EXPECT_EQ(registry->Count<IEnemy>(), 1u);
    EXPECT_TRUE(registry->TryGet<IEnemy>(hull, foundEnemy));
    EXPECT_EQ(foundEnemy, enemy);
    EXPECT_FALSE(registry->TryGet<IEnemy>(nullptr, foundEnemy));

    // Deregistering removes only that kind's entry, whatever object is passed.
    registry->Deregister<IEnemy>(hull, static_cast<IEnemy*>(nullptr));
    registry->Deregister<IEnemy>(nullptr);
    EXPECT_FALSE(registry->TryGet<IEnemy>(hull, foundEnemy));
    EXPECT_TRUE(registry->TryGet<SinglePlayerNetworkedPlayer>(head, foundPlayer));
    registry->Purge();
    EXPECT_FALSE(registry->TryGet<SinglePlayerNetworkedPlayer>(head, foundPlayer));
}

TEST_F(ColliderRegistry, ASceneLoadForgetsEverythingWhileEnabled) {
    w.runtime().SetScenes({{0, "Map", ""}, {1, "World", ""}});
    engine::Runtime::DontDestroyOnLoad(&registry->gameObject());
    engine::Runtime::DontDestroyOnLoad(body);
    IEnemy* found = nullptr;

    registry->Register<IEnemy>(hull, enemy);
    ASSERT_TRUE(w.runtime().LoadScene(1));
    EXPECT_FALSE(registry->TryGet<IEnemy>(hull, found));

    // Disabled, it no longer listens; enabled again, it does.
    registry->SetEnabled(false);
    registry->Register<IEnemy>(hull, enemy);
    ASSERT_TRUE(w.runtime().LoadScene(0));
    EXPECT_TRUE(registry->TryGet<IEnemy>(hull, found));
    registry->SetEnabled(true);
    ASSERT_TRUE(w.runtime().LoadScene(1));
    EXPECT_FALSE(registry->TryGet<IEnemy>(hull, found));
}

TEST_F(ColliderRegistry, DestroyedCollidersAndObjectsAreNotFound) {
    // A combatant that is a component: its entry dies with it.
    GameObject* other = w.Create("Other");
    auto* otherBox = other->AddComponent<engine::BoxCollider>();
    auto* fake = other->AddComponent<FakeEnemy>();
    registry->Register<IEnemy>(otherBox, static_cast<IEnemy*>(fake));
    registry->Register<IEnemy>(hull, enemy);
    engine::Runtime::Destroy(fake);
    IEnemy* gone = nullptr;
    EXPECT_FALSE(registry->TryGet<IEnemy>(otherBox, gone));
    EXPECT_EQ(gone, nullptr);

    // A collider destroyed and replaced is a new key, even at a reused address.
    engine::Runtime::Destroy(hull);
    w.Step();
    auto* replacement = body->AddComponent<engine::BoxCollider>();
    IEnemy* found = nullptr;
    EXPECT_FALSE(registry->TryGet<IEnemy>(replacement, found));
}
