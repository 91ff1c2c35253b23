// Room population through the enemy factory and the room's spawn markers, and the grouping of
// enemies around a leader, with real enemy bodies.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EnemyTestWorld.h"
#include "enemies/EnemyUI.h"
#include "enemies/GeneralAI.h"
#include "math/Random.h"
#include "session/EnemySpawnController.h"
#include "session/PrefabFactory.h"

namespace {

using enemies_test::EnemyTestWorld;

// A body-only enemy template of the kind (with the game's health bar), grouping with `partner` when
// one is named.
std::string EnemyTemplate(const char* name, const char* kind, const char* partner) {
    std::string body = std::string(R"({"type": "GeneralAI", "enemyType": ")") + kind +
                       R"(", "difficulty": 1, "startingHealth": 40, "enemyUIPrefab": "Prefabs/SinglePlayer/Enemies/EnemyUI")";
    if (partner)
        body += std::string(R"(, "groupingProbability": 1, "preferredGroupEnemies": [")") + partner + R"("])";
    return std::string(R"({"name": ")") + name + R"(", "layer": "Enemy", "components": [)" + body + "}]}";
}

struct PopulationFixture {
    EnemyTestWorld t;
    engine::GameObject* spawns = nullptr;
    std::vector<engine::Vec3> markers;
    engine::Vec3 turretMarker{0, 0, 20};

    explicit PopulationFixture(const char* gruntPartner = nullptr) {
        engine::Random::Shared().InitState(11);
        EXPECT_TRUE(t.library.LoadFromText("Test/Grunt", EnemyTemplate("Grunt", "GRUNT", gruntPartner)));
        EXPECT_TRUE(t.library.LoadFromText("Test/Turret", EnemyTemplate("Turret", "TURRET", nullptr)));
        EXPECT_TRUE(t.library.LoadFromText("Test/Elite", EnemyTemplate("Elite", "ELITE", nullptr)));
        EXPECT_TRUE(t.library.LoadFromText(
            "Test/Factory", R"({"name": "Factory", "components": [{"type": "PrefabFactory", "enemies": [
                {"prefab": "Test/Grunt", "path": "Test/Grunt"},
                {"prefab": "Test/Turret", "path": "Test/Turret"},
                {"prefab": "Test/Elite", "path": "Test/Elite"}]}]})"));
        EXPECT_NE(t.Instantiate("Test/Factory"), nullptr);
        t.BuildFloor(40);
        t.MakeLevelRoom();
        spawns = t.world.Create("Spawns", &t.room->gameObject());
        for (engine::Vec3 p : {engine::Vec3(-20, 0, 0), engine::Vec3(20, 0, 0)}) {
            t.world.Create("Marker", spawns)->transform().SetPosition(p);
            markers.push_back(p);
        }
        markers.push_back(turretMarker); // reused at random once the ordinary list runs out
        engine::GameObject* turret = t.world.Create("TurretMarker", spawns);
        turret->SetTag("turret");
        turret->transform().SetPosition(turretMarker);
        spawns->AddComponent<EnemySpawnController>();
        t.world.Step();
    }

    void Populate(std::vector<E_ENEMY_TYPE> planned) {
        t.room->StartSequence(t.room->Populate(std::move(planned)));
        t.world.Step(3);
    }

    float NearestMarker(engine::Vec3 p) const {
        float best = 1e9f;
        for (engine::Vec3 m : markers)
            best = std::min(best, glm::distance(p, m));
        return best;
    }
};

TEST(PopulationTest, MoreEnemiesThanMarkersAllSpawnNearMarkersAndTurretsOnTheirOwn) {
    PopulationFixture f;
    using E = E_ENEMY_TYPE;
    f.Populate({E::GRUNT, E::GRUNT, E::GRUNT, E::GRUNT, E::GRUNT, E::TURRET});
    ASSERT_EQ(f.t.room->enemies.size(), 6u);
    int turrets = 0;
    for (IEnemy* e : f.t.room->enemies) {
        const engine::Vec3 at = e->GetTransform()->position();
        if (e->GetEnemyType() == E::TURRET) {
            ++turrets;
            EXPECT_LT(glm::distance(at, f.turretMarker), 1e-3f);
            const engine::Quat q = e->GetTransform()->rotation();
            EXPECT_NEAR(std::abs(q.w), 1.0f, 1e-4f);
        } else {
            EXPECT_LE(f.NearestMarker(at), EnemySpawnController::kMaxOffset + 1e-3f);
        }
    }
    EXPECT_EQ(turrets, 1);
    EXPECT_EQ(f.t.room->totalDifficulty, 6.0f);
}

TEST(PopulationTest, AKindWithoutATemplateStopsPopulationWithOneErrorLine) {
    PopulationFixture f;
    f.t.world.ExpectError("No prefab path defined for enemy type WASP!");
    f.Populate({E_ENEMY_TYPE::GRUNT, E_ENEMY_TYPE::WASP, E_ENEMY_TYPE::GRUNT});
    EXPECT_EQ(f.t.room->enemies.size(), 1u);
}

TEST(PopulationTest, EnemiesMadeAheadAreSetUpAsleepAndWokenByTheRoomBeforeAnyIsBuilt) {
    PopulationFixture f;
    using E = E_ENEMY_TYPE;
    PrefabFactory* factory = PrefabFactory::Instance();
    ASSERT_NE(factory, nullptr);
    EnemyPool::Counts counts{};
    counts[static_cast<size_t>(E::GRUNT)] = 2;
    counts[static_cast<size_t>(E::TURRET)] = 1;
    factory->PoolEnemies(counts);
    f.t.world.Step();
    EXPECT_EQ(factory->pool().Asleep(E::GRUNT), 2);
    EXPECT_EQ(factory->pool().Asleep(E::TURRET), 1);
    std::vector<GeneralAI*> sleeping;
    f.t.world.runtime().FindObjectsOfType<GeneralAI>(sleeping, true);
    ASSERT_EQ(sleeping.size(), 3u);
    for (GeneralAI* body : sleeping) {
        // Dressed (its bar made and parented) but never started, and no part of the room yet.
        EXPECT_FALSE(body->gameObject().activeInHierarchy());
        ASSERT_NE(body->enemyUI.Get(), nullptr);
        EXPECT_TRUE(body->enemyUI.Get()->gameObject().IsChildOf(body->gameObject()));
        EXPECT_EQ(body->health, 0);
    }
    EXPECT_TRUE(f.t.room->enemies.empty());

    f.Populate({E::GRUNT, E::TURRET, E::GRUNT, E::GRUNT});
    ASSERT_EQ(f.t.room->enemies.size(), 4u);
    EXPECT_EQ(factory->pool().Asleep(E::GRUNT), 0);
    EXPECT_EQ(factory->pool().Asleep(E::TURRET), 0);
    int woken = 0;
    for (IEnemy* e : f.t.room->enemies) {
        auto* body = dynamic_cast<GeneralAI*>(e);
        ASSERT_NE(body, nullptr);
        woken += std::count(sleeping.begin(), sleeping.end(), body) > 0 ? 1 : 0;
        EXPECT_TRUE(body->gameObject().activeInHierarchy());
        EXPECT_EQ(body->gameObject().parent(), nullptr);
        EXPECT_EQ(body->health, 40); // started as a new one would
        ASSERT_NE(body->enemyUI.Get(), nullptr);
        EXPECT_TRUE(body->enemyUI.Get()->gameObject().activeInHierarchy());
    }
    // The three made ahead, then one built for the grunt the plan has beyond them.
    EXPECT_EQ(woken, 3);
    EXPECT_EQ(f.t.room->totalDifficulty, 4.0f);
}

TEST(GroupingTest, ALeaderTakesAtMostThreeFollowers) {
    PopulationFixture f("ELITE");
    using E = E_ENEMY_TYPE;
    f.Populate({E::ELITE, E::GRUNT, E::GRUNT, E::GRUNT, E::GRUNT, E::GRUNT});
    ASSERT_EQ(f.t.room->enemies.size(), 6u);
    // Spread out again, far from the leader, and group once more from there.
    IEnemy* leader = nullptr;
    float z = -30;
    for (IEnemy* e : f.t.room->enemies) {
        if (e->GetEnemyType() == E::ELITE) {
            leader = e;
            e->GetTransform()->SetPosition({0, 0, 0});
        } else {
            e->GetTransform()->SetPosition({-30, 0, z += 5});
        }
    }
    ASSERT_NE(leader, nullptr);
    f.t.room->GroupEnemies(f.t.room->enemies);
    int followers = 0;
    for (IEnemy* e : f.t.room->enemies) {
        if (e == leader) continue;
        const float d = glm::length(e->GetTransform()->position());
        if (d < 10) {
            ++followers;
            EXPECT_GE(d, 2.0f);
            EXPECT_LE(d, 6.0f + 1e-3f);
        }
    }
    EXPECT_EQ(followers, 3);
}

} // namespace
