// Rooms authored as tile maps: what a map expands into (the objects the room, the level flow and
// population read), and a malformed map refused with one error line.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RoomFixture.h"
#include "audio/AudioSource.h"
#include "core/GameObject.h"
#include "core/LayerNames.h"
#include "core/Transform.h"
#include "effects/SoundManager.h"
#include "render/MeshRenderer.h"
#include "physics/BoxCollider.h"
#include "render/WorldTextRenderer.h"
#include "session/CoverPiece.h"
#include "session/DoorVisual.h"
#include "session/EnemySpawnController.h"
#include "session/InteriorDoor.h"
#include "session/LevelRoom.h"
#include "session/PatrolRoute.h"
#include "session/RoomNumberMarker.h"
#include "session/RoomTileMap.h"
#include "session/SlidingDoorPanel.h"
#include "support/HeadlessWorld.h"
#include "ui/LayoutSwap.h"
#include "ui/LayoutToggle.h"

namespace {

using D = E_DOOR_DIRECTION;
using engine::Vec3;

constexpr Vec3 kAt{100, 0, 40}; // rooms stand apart in world space; offsets must follow the root

struct TileRoomWorld : ::testing::Test {
    testing_support::HeadlessWorld w;

    // Tile map first, room after it, as content places them; both wake at activation.
    LevelRoom* Build(std::vector<std::string> rows, std::vector<D> doorOrder = {},
                     const char* name = "Room") {
        room_fixture::InstallLayers();
        engine::GameObject* root = w.Create(name);
        root->SetActive(false);
        root->transform().SetPosition(kAt);
        auto* map = root->AddComponent<RoomTileMap>();
        map->rows = std::move(rows);
        map->doorOrder = std::move(doorOrder);
        auto* room = root->AddComponent<LevelRoom>();
        root->SetActive(true);
        w.Step(); // the room hides itself
        return room;
    }

    template <typename T> static std::vector<T*> All(LevelRoom* room) {
        std::vector<T*> out;
        room->gameObject().GetComponentsInChildren<T>(out, true);
        return out;
    }
};

void ExpectNear(Vec3 got, Vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

// Tiles are 2 units, centred on the room: column c, row r of a 9 x 6 map sits at
// ((c - 4) * 2, 0, (2.5 - r) * 2).
const std::vector<std::string> kFullMap = {
    "#########", //
    "#x..2..t#", //
    "W.o.c...E", //
    "#..a.b..#", //
    "#1.i.v.r#", //
    "####S####",
};

TEST_F(TileRoomWorld, AFullMapExpandsIntoEverythingTheRoomReads) {
    LevelRoom* room = Build(kFullMap, {D::EAST});
    const int world = engine::LayerNames::NameToLayer("World");
    const int obstacles = engine::LayerNames::NameToLayer("Obstacles");

    // Doors: the named order first, then map order; each places players one tile inwards.
    ASSERT_EQ(room->doors.size(), 3u);
    const std::vector<std::pair<D, Vec3>> doors = {
        {D::EAST, {6, 0, 1}}, {D::WEST, {-6, 0, 1}}, {D::SOUTH, {0, 0, -3}}};
    for (size_t i = 0; i < doors.size(); ++i) {
        SCOPED_TRACE(ToString(doors[i].first));
        Door* d = room->doors[i].Get();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->direction, doors[i].first);
        EXPECT_EQ(room->GetDoor(doors[i].first), d);
        ExpectNear(d->SpawnPosition(), kAt + doors[i].second);
        auto* trigger = d->gameObject().GetComponent<engine::BoxCollider>();
        ASSERT_NE(trigger, nullptr);
        EXPECT_TRUE(trigger->isTrigger);
        EXPECT_TRUE(d->doorVisual.Get());
    }

    auto interior = All<InteriorDoor>(room);
    ASSERT_EQ(interior.size(), 1u);
    ASSERT_EQ(interior[0]->dynamicObjects.size(), 1u);
    EXPECT_FALSE(interior[0]->dynamicObjects[0]->activeSelf())
        << "the panel waits for the room's first showing";

    room->Show();
    EXPECT_TRUE(interior[0]->dynamicObjects[0]->activeSelf());
    // Gameplay bounds come from the floor strips alone: the whole width, from the first floor row
    // (row 1) to the door tile on the last row.
    const engine::Bounds& b = room->bounds();
    ExpectNear(b.Min() - kAt, {-9, -0.5f, -6});
    ExpectNear(b.Max() - kAt, {9, 0, 4});

    int obstacleColliders = 0;
    for (engine::BoxCollider* c : All<engine::BoxCollider>(room))
        if (c->gameObject().layer() == obstacles && !c->isTrigger) ++obstacleColliders;
    // 9 wall strips, 4 crates (o, a, b, v) and one cover piece.
    EXPECT_EQ(obstacleColliders, 14);
    ASSERT_EQ(All<CoverPiece>(room).size(), 1u);
    EXPECT_EQ(All<CoverPiece>(room)[0]->gameObject().layer(), obstacles);
    EXPECT_NE(world, obstacles);

    // Spawn markers under the spawn controller, the 't' one tagged for turrets.
    auto controllers = All<EnemySpawnController>(room);
    ASSERT_EQ(controllers.size(), 1u);
    engine::GameObject& spawns = controllers[0]->gameObject();
    ASSERT_EQ(spawns.childCount(), 2u);
    EXPECT_FALSE(spawns.child(0)->CompareTag("turret"));
    EXPECT_TRUE(spawns.child(1)->CompareTag("turret"));
    ExpectNear(spawns.child(1)->transform().position(), kAt + Vec3(6, 0, 3));
    EXPECT_EQ(controllers[0]->availableSpawns.size(), 1u);
    EXPECT_EQ(controllers[0]->availableSpawns_turret.size(), 1u);

    // The patrol loop follows the node numbers, not the map order.
    ASSERT_EQ(room->patrolNodes.size(), 2u);
    ExpectNear(room->patrolNodes[0]->transform().position(), kAt + Vec3(-6, 0, -3));
    ExpectNear(room->patrolNodes[1]->transform().position(), kAt + Vec3(0, 0, 3));

    // Camera bounds: one trigger box over the whole map, moved out of the gameplay layers.
    ASSERT_EQ(room->cameraBounds.size(), 1u);
    auto* camera = dynamic_cast<engine::BoxCollider*>(room->cameraBounds[0]);
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->isTrigger);
    ExpectNear(camera->size, {18, 40, 12});
    EXPECT_EQ(camera->gameObject().layer(), engine::LayerNames::NameToLayer("UI"));

    // Layout: two variants swapped as one, the 'v' crate toggled on its own.
    auto swaps = All<LayoutSwap>(room);
    ASSERT_EQ(swaps.size(), 1u);
    ASSERT_EQ(swaps[0]->choices.size(), 2u);
    ASSERT_EQ(All<LayoutToggle>(room).size(), 1u);
    for (int seed : {1, 2, 3, 4, 5}) {
        room->RefreshLayout(seed);
        EXPECT_NE(swaps[0]->choices[0].parent->activeSelf(), swaps[0]->choices[1].parent->activeSelf()) << seed;
    }

    // The room number is written where the 'r' tile is.
    auto markers = All<RoomNumberMarker>(room);
    ASSERT_EQ(markers.size(), 1u);
    ExpectNear(markers[0]->transform().position(), kAt + Vec3(6, 0.05f, -3));
    room->SetRoomNumber(4);
    auto* label = markers[0]->gameObject().GetComponentInChildren<engine::WorldTextRenderer>(true);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "4");
}

TEST_F(TileRoomWorld, ADoorsLampsTurnGreenWhenItOpensAndRedWhenItCloses) {
    LevelRoom* room = Build({"#####", "A.x.E", "#####"}, {D::START, D::EAST});
    room->Show();
    Door* exit = room->GetDoor(D::EAST);
    ASSERT_NE(exit, nullptr);
    DoorVisual* visual = exit->doorVisual.Get();
    ASSERT_NE(visual, nullptr);
    ASSERT_FALSE(visual->lights.empty());
    const auto lampsAre = [&](engine::Color want) {
        for (const auto& l : visual->lights) {
            const engine::Color c = l.Get()->color;
            if (c.r != want.r || c.g != want.g || c.b != want.b) return false;
        }
        return true;
    };
    room->CloseAllDoors();
    EXPECT_TRUE(lampsAre(visual->closedLight));
    exit->Open();
    EXPECT_TRUE(lampsAre(visual->openLight)) << "green as soon as it starts opening";
    exit->Close();
    EXPECT_TRUE(lampsAre(visual->closedLight));
}

TEST_F(TileRoomWorld, DoorOrderAndEntryPointsOnEverySide) {
    struct Case {
        std::vector<std::string> rows;
        std::vector<D> doorOrder;
        std::vector<std::pair<D, Vec3>> doors; // in the room's order, with the entry point
    };
    const std::vector<Case> cases = {
        // The start room: spawned at the 'A' door, left through EAST.
        {{"#####", "A.x.E", "#####"}, {D::START, D::EAST}, {{D::START, {-2, 0, 0}}, {D::EAST, {2, 0, 0}}}},
        // Doors on the first and last rows lead into the room, never out of it.
        {{"#N#", "#x#", "#S#"}, {}, {{D::NORTH, {0, 0, 0}}, {D::SOUTH, {0, 0, 0}}}},
        {{"##N##", "W.x.E", "##.##", "##S##"},
         {D::SOUTH, D::EAST},
         {{D::SOUTH, {0, 0, -1}}, {D::EAST, {2, 0, 1}}, {D::NORTH, {0, 0, 1}}, {D::WEST, {-2, 0, 1}}}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        LevelRoom* room = Build(c.rows, c.doorOrder);
        EXPECT_EQ(RoomTileMap::DoorSides(c.rows, c.doorOrder).size(), c.doors.size());
        ASSERT_EQ(room->doors.size(), c.doors.size());
        for (size_t d = 0; d < c.doors.size(); ++d) {
            EXPECT_EQ(room->doors[d]->direction, c.doors[d].first);
            ExpectNear(room->doors[d]->SpawnPosition(), kAt + c.doors[d].second);
        }
    }
}

TEST_F(TileRoomWorld, ExitDoorsHumUntilTheyOpenAndInteriorDoorsSlideWithASound) {
    std::vector<SoundManager::Played> sounds;
    SoundManager::RecordPlays(&sounds);
    engine::GameObject* rig = w.Create("Rig");
    SoundManager::SetListener(rig);
    struct Restore {
        ~Restore() {
            SoundManager::RecordPlays(nullptr);
            SoundManager::SetListener(nullptr);
        }
    } restore;
    LevelRoom* room = Build({"#######", //
                             "#..#.x#", //
                             "W..i..E", //
                             "#..#..#", //
                             "#######"});
    room->Show();
    Door* exit = room->GetDoor(D::EAST);
    ASSERT_NE(exit, nullptr);
    rig->transform().SetPosition(exit->transform().position() + Vec3(0, 12, 2));
    w.Step();
    engine::AudioSource* hum = exit->doorVisual->laserLoop.Get();
    ASSERT_NE(hum, nullptr);
    EXPECT_EQ(hum->clipName, "door_laser");
    EXPECT_TRUE(hum->loop);
    EXPECT_TRUE(hum->isActiveAndEnabled());
    EXPECT_FLOAT_EQ(hum->volume, exit->doorVisual->laserLoopVolume); // near: full, height ignored
    rig->transform().SetPosition(exit->transform().position() + Vec3(-40, 0, 0));
    w.Step();
    EXPECT_FLOAT_EQ(hum->volume, 0.0f); // out of earshot
    rig->transform().SetPosition(exit->transform().position());

    exit->Open();
    exit->Open();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].name, "door_open");
    EXPECT_FLOAT_EQ(sounds[0].volume, DoorVisual::kOpenVolume);
    EXPECT_FALSE(hum->isActiveAndEnabled());
    exit->Close();
    EXPECT_TRUE(hum->isActiveAndEnabled());

    // The interior door stands in a wall that runs along z: its panel spans z and slides along it.
    sounds.clear();
    auto interior = All<InteriorDoor>(room);
    ASSERT_EQ(interior.size(), 1u);
    engine::GameObject* panel = interior[0]->dynamicObjects[0].Get();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetComponent<SlidingDoorPanel>(), nullptr);
    const Vec3 closed = panel->transform().localPosition();
    interior[0]->Open();
    w.Advance(0.7);
    ExpectNear(panel->transform().localPosition(), closed + Vec3(0, 0, 1.8f));
    w.Advance(0.5); // nobody in the doorway: it shuts a second after opening
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].name, "door_open");
    EXPECT_EQ(sounds[1].name, "door_close");
    w.Advance(0.7);
    ExpectNear(panel->transform().localPosition(), closed);
}

TEST_F(TileRoomWorld, AMalformedMapIsRefusedWithOneErrorLine) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::vector<D> doorOrder;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"ragged", {"#####", "W.x.E", "###"}, {}, "rows/2: row 2 has 3 tiles, the first row 5"},
        {"unknown tile", {"#####", "W.x?E", "#####"}, {}, "rows/1: row 1 column 3: unknown tile '?'"},
        {"tab", {"#####", "W.x\tE", "#####"}, {}, "unknown tile byte 0x09"},
        {"two east doors", {"####E", "W.x.E", "#####"}, {}, "rows/1: a second door tile for side EAST"},
        {"door order",
         {"#####", "W.x.E", "#####"},
         {D::WEST, D::NORTH},
         "doorOrder/1: doorOrder names NORTH"},
        {"no spawn", {"#####", "W...E", "#####"}, {}, "rows: the map has no spawn marker"},
        {"no rows", {}, {}, "rows: the tile map has no rows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.ClearLog();
        w.ExpectError("tile map not expanded");
        LevelRoom* room = Build(c.rows, c.doorOrder, "Broken");
        int lines = 0;
        for (const std::string& l : w.logLines())
            if (l.find("Broken: tile map not expanded") != std::string::npos) {
                ++lines;
                EXPECT_NE(l.find(c.reason), std::string::npos) << l;
            }
        EXPECT_EQ(lines, 1);
        EXPECT_EQ(room->gameObject().childCount(), 0u) << "nothing half-built";
        EXPECT_TRUE(room->doors.empty());
        room->Show(); // the room still works as an empty room
        w.Step();
        room->Hide();
    }
}

TEST(RoomTileMapCheck, ListsEveryProblemOfAMap) {
    const auto problems = RoomTileMap::Check({"#####", "W.q.E", "##"}, {D::NORTH});
    std::vector<std::string> where;
    for (const auto& p : problems)
        where.push_back(p.where);
    EXPECT_EQ(where, (std::vector<std::string>{"rows/1", "rows/2", "doorOrder/0", "rows"}));
    EXPECT_TRUE(RoomTileMap::Check(kFullMap, {D::EAST}).empty());
}

} // namespace
