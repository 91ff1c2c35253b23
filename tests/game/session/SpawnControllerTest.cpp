// The room's spawn markers as the spawn controller hands them out: every marker once per visit
// before any is reused, turrets without offset (on a turret marker while one is left), lists rebuilt
// when the room is shown again, and the room forwarding to its first enabled controller.
// Population through the enemy factory and grouping are covered with real enemies in
// tests/game/enemies/PopulationTest.cpp.
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "RoomFixture.h"
#include "core/GameObject.h"
#include "math/Random.h"
#include "session/EnemySpawnController.h"
#include "support/HeadlessWorld.h"

namespace {

using D = E_DOOR_DIRECTION;
using E = E_ENEMY_TYPE;
using engine::Vec3;

const std::vector<Vec3> kOrdinary = {{-10, 0, 0}, {0, 0, 10}, {10, 0, 0}};
const Vec3 kTurretMarker{0, 0, -10};

struct SpawnWorld : ::testing::Test {
    testing_support::HeadlessWorld w;
    LevelRoom* room = nullptr;
    EnemySpawnController* spawns = nullptr;
    room_fixture::FakeEnemy* grunt = nullptr;
    room_fixture::FakeEnemy* turret = nullptr;

    void SetUp() override {
        room = room_fixture::MakeRoom(w, "Room", {0, 0, 0}, {D::WEST, D::EAST});
        spawns = AddController("Spawns", kOrdinary, {kTurretMarker});
        // Placement only asks the enemy for its kind and nav group; these never join the room.
        grunt = w.Create("Grunt")->AddComponent<room_fixture::FakeEnemy>();
        turret = w.Create("Turret")->AddComponent<room_fixture::FakeEnemy>();
        turret->type = E::TURRET;
        w.Step(); // the room hides itself
    }

    EnemySpawnController* AddController(const char* name, const std::vector<Vec3>& ordinary,
                                        const std::vector<Vec3>& turrets) {
        engine::GameObject* o = w.Create(name, &room->gameObject());
        for (Vec3 p : ordinary)
            w.Create("Marker", o)->transform().SetPosition(p);
        for (Vec3 p : turrets) {
            engine::GameObject* m = w.Create("TurretMarker", o);
            m->SetTag("turret");
            m->transform().SetPosition(p);
        }
        return o->AddComponent<EnemySpawnController>();
    }
};

// Index of the marker within `reach` of p, or -1.
int MarkerNear(Vec3 p, const std::vector<Vec3>& markers, float reach) {
    for (size_t i = 0; i < markers.size(); ++i)
        if (glm::distance(p, markers[i]) <= reach + 1e-4f) return static_cast<int>(i);
    return -1;
}

TEST_F(SpawnWorld, EveryOrdinaryMarkerIsUsedOnceBeforeAnyIsReused) {
    for (int seed : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(seed);
        engine::Random::Shared().InitState(seed);
        room->Show(); // a fresh visit: the lists are rebuilt in a shuffled order
        std::set<int> used;
        for (size_t i = 0; i < kOrdinary.size(); ++i) {
            const int m =
                MarkerNear(spawns->GetSpawnPoint(grunt), kOrdinary, EnemySpawnController::kMaxOffset);
            ASSERT_GE(m, 0);
            used.insert(m);
        }
        EXPECT_EQ(used.size(), kOrdinary.size());
        EXPECT_TRUE(spawns->availableSpawns.empty());
        // Once used up, enemies share markers, turret markers included, still with an offset.
        std::vector<Vec3> all = kOrdinary;
        all.push_back(kTurretMarker);
        for (int i = 0; i < 8; ++i)
            EXPECT_GE(MarkerNear(spawns->GetSpawnPoint(grunt), all, EnemySpawnController::kMaxOffset), 0);
        EXPECT_EQ(spawns->availableSpawns_turret.size(), 1u)
            << "ordinary enemies never take from the turret list";
        EXPECT_EQ(spawns->spawnedEnemies.size(), kOrdinary.size() + 8);
        room->Hide();
    }
}

TEST_F(SpawnWorld, TurretsStandExactlyOnAMarkerAndFallBackToOrdinaryOnes) {
    engine::Random::Shared().InitState(9);
    room->Show();
    EXPECT_EQ(glm::distance(spawns->GetSpawnPoint(turret), kTurretMarker), 0.0f);
    EXPECT_TRUE(spawns->availableSpawns_turret.empty());
    // No turret marker left: the next ordinary one, still without an offset, and it is used up.
    std::set<int> used;
    for (size_t i = 0; i < kOrdinary.size(); ++i) {
        const int m = MarkerNear(spawns->GetSpawnPoint(turret), kOrdinary, 0);
        ASSERT_GE(m, 0);
        used.insert(m);
        EXPECT_EQ(spawns->availableSpawns.size(), kOrdinary.size() - 1 - i);
    }
    EXPECT_EQ(used.size(), kOrdinary.size());

    // Showing the room again gives every marker back.
    room->Hide();
    room->Show();
    EXPECT_EQ(spawns->availableSpawns.size(), kOrdinary.size());
    EXPECT_EQ(spawns->availableSpawns_turret.size(), 1u);
    EXPECT_TRUE(spawns->spawnedEnemies.empty());
    EXPECT_EQ(glm::distance(spawns->GetSpawnPoint(turret), kTurretMarker), 0.0f);
}

TEST_F(SpawnWorld, TheRoomAsksItsFirstEnabledControllerAndAnEmptyOneUsesItsOwnPlace) {
    const Vec3 far{0, 0, 200};
    EnemySpawnController* second = AddController("MoreSpawns", {far}, {});
    room->Show();
    EXPECT_GE(MarkerNear(room->GetEnemySpawnPoint(turret), {kTurretMarker}, 0), 0);
    spawns->SetEnabled(false);
    EXPECT_GE(MarkerNear(room->GetEnemySpawnPoint(turret), {far}, 0), 0);
    second->SetEnabled(false);
    EXPECT_EQ(room->GetEnemySpawnPoint(turret), room->transform().position())
        << "no controller: the room itself";

    // A controller without markers places enemies around its own position.
    engine::GameObject* bare = w.Create("Bare", &room->gameObject());
    bare->transform().SetPosition({5, 0, 5});
    auto* empty = bare->AddComponent<EnemySpawnController>();
    EXPECT_EQ(empty->GetSpawnPoint(turret), Vec3(5, 0, 5));
    EXPECT_LE(glm::distance(empty->GetSpawnPoint(grunt), Vec3(5, 0, 5)),
              EnemySpawnController::kMaxOffset + 1e-4f);
}

} // namespace
