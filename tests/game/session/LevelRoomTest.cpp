/*
 * Exercises one room at a time in a headless world: visibility, the enemy registry that shuts and
 * opens doors, the timed failsafe, clamping of positions and camera targets, patrol order and the
 * door direction tables. The fixture's tests share a room with a west and an east door that starts
 * hidden, so each calls Show before the behaviour it checks. Delays are tested by advancing the
 * world to just before and just after a deadline.
 */
#include <gtest/gtest.h>

#include "core/GameObject.h"
#include "core/Runtime.h"
#include "physics/BoxCollider.h"
#include "progression/XpObject.h"
#include "session/Door.h"
#include "session/LevelRoom.h"
#include "support/HeadlessWorld.h"
#include "RoomFixture.h"

using E_DOOR_DIRECTION::EAST;
using E_DOOR_DIRECTION::WEST;
using room_fixture::MakeEnemy;
using room_fixture::MakeRoom;

namespace {

struct RoomWorld : ::testing::Test {
    testing_support::HeadlessWorld w;
    // Must stay below w: members initialise in declaration order, and this initializer builds the
    // room inside that world.
    LevelRoom* room = MakeRoom(w, "Room", {0, 0, 0}, {WEST, EAST});
    void SetUp() override {
        // The flag is static and outlives a test. LastDeregistrationOpensTheExitOnceTheOrbsAreIn
        // leaves it true yet expects false at first.
        XpObject::goToPlayer = false;
        w.Step(); // first activation hides the room
    }
    Door* East() { return room->GetDoor(EAST); }
};

TEST_F(RoomWorld, StartsHiddenAndShowsAndHides) {
    EXPECT_FALSE(room->gameObject().activeSelf());
    room->Show();
    EXPECT_TRUE(room->gameObject().activeInHierarchy());
    auto* enemy = MakeEnemy(w, room);
    // Taken while the enemy exists, since the raw pointer can't be used to ask whether the object
    // is gone.
    engine::Handle<engine::GameObject> enemyObject(&enemy->gameObject());
    EXPECT_EQ(room->enemies.size(), 1u);
    room->Hide();
    w.Step();
    EXPECT_FALSE(room->gameObject().activeSelf());
    EXPECT_TRUE(room->enemies.empty());
    EXPECT_FALSE(enemyObject) << "hiding destroys the room's enemies";
}

TEST_F(RoomWorld, RegistryClosesDoorsAndSumsDifficulty) {
    room->Show();
    // Forced open by hand, so the final check shows that registering enemies shuts it.
    East()->isOpen = true;
    auto* a = MakeEnemy(w, room);
    a->difficulty = 2;
    auto* b = MakeEnemy(w, room);
    b->difficulty = 3.5f;
    room->RegisterEnemy(a); // again: no duplicate
    EXPECT_EQ(room->enemies.size(), 2u);
    // 2 + 3.5, although both values were set after MakeEnemy had registered the enemies.
    EXPECT_FLOAT_EQ(room->totalDifficulty, 5.5f);
    EXPECT_FALSE(East()->isOpen);
}

TEST_F(RoomWorld, LastDeregistrationOpensTheExitOnceTheOrbsAreIn) {
    room->Show();
    auto* a = MakeEnemy(w, room);
    auto* b = MakeEnemy(w, room);
    room->DeregisterEnemy(a);
    EXPECT_FALSE(XpObject::goToPlayer);
    room->DeregisterEnemy(b);
    room->DeregisterEnemy(b); // a second emptying starts no second wait
    EXPECT_TRUE(XpObject::goToPlayer);
    // No orbs in play: the wait ends at once, then the door's one-second delay.
    w.Advance(0.5);
    EXPECT_TRUE(East()->isOpening);
    EXPECT_FALSE(East()->isOpen);
    // 1.2 s in total, past the one-second door delay.
    w.Advance(0.7);
    EXPECT_TRUE(East()->isOpen);
    EXPECT_FALSE(room->GetDoor(WEST)->isOpen);
}

TEST_F(RoomWorld, FailsafeOpensAnEmptyRoomWithinFiveSeconds) {
    room->Show();
    w.Advance(4.8);
    EXPECT_FALSE(East()->isOpening || East()->isOpen);
    // 5.2 s after Show the failsafe has fired; another 1.1 s covers the door's own delay.
    w.Advance(0.4);
    EXPECT_TRUE(East()->isOpening);
    w.Advance(1.1);
    EXPECT_TRUE(East()->isOpen);
}

TEST_F(RoomWorld, FailsafeWaitsWhileEnemiesRemain) {
    room->Show();
    MakeEnemy(w, room);
    // More than twice the failsafe's five seconds, so a single skipped check wouldn't be enough to
    // pass.
    w.Advance(12);
    EXPECT_FALSE(East()->isOpening || East()->isOpen);
}

TEST_F(RoomWorld, DoorClosedDuringItsDelayStillOpens) {
    room->Show();
    East()->Open();
    w.Advance(0.5);
    East()->Close();
    EXPECT_FALSE(East()->isOpening);
    // Close clears isOpening but the delay begun by Open keeps running: 0.5 + 0.6 = 1.1 s, just
    // over its one second.
    w.Advance(0.6);
    EXPECT_TRUE(East()->isOpen);
}

TEST_F(RoomWorld, MissingDoorIsLoggedAndSkipped) {
    room->Show();
    room->OpenDoor(E_DOOR_DIRECTION::NORTH);
    EXPECT_EQ(room->GetDoor(E_DOOR_DIRECTION::NORTH), nullptr);
}

TEST_F(RoomWorld, FilterPositionClampsIntoTheFloor) {
    room->Show();
    EXPECT_EQ(room->FilterPosition({3, 0, 4}), engine::Vec3(3, 0, 4));
    const engine::Vec3 p = room->FilterPosition({30, 0, 0});
    EXPECT_FLOAT_EQ(p.x, 10);
}

TEST(CameraBounds, PullsOnlyTargetsCloserThan69) {
    testing_support::HeadlessWorld w;
    engine::GameObject* root = w.Create("Room");
    engine::GameObject* bounds = w.Create("CameraBounds", root);
    bounds->AddComponent<engine::BoxCollider>()->size = engine::Vec3(10, 10, 10);
    // Added after the bounds child, because cameraBounds is expected to be filled as soon as the
    // component exists.
    auto* room = root->AddComponent<LevelRoom>();
    ASSERT_EQ(room->cameraBounds.size(), 1u);
    EXPECT_EQ(room->FilterCameraPosition({2, 0, 0}), engine::Vec3(2, 0, 0));
    // The box's face is at x = 5. A target 68 away is pulled onto it, while one 70 away is left
    // alone.
    EXPECT_EQ(room->FilterCameraPosition({5 + 68, 0, 0}), engine::Vec3(5, 0, 0));
    EXPECT_EQ(room->FilterCameraPosition({5 + 70, 0, 0}), engine::Vec3(75, 0, 0));
}

TEST(PatrolNodes, NextWrapsBothWaysAndClosestIsTheFarthest) {
    testing_support::HeadlessWorld w;
    engine::GameObject* root = w.Create("Room");
    auto* room = root->AddComponent<LevelRoom>();
    for (float x : {0.0f, 5.0f, 10.0f}) {
        engine::GameObject* n = w.Create("Node", root);
        n->transform().SetPosition({x, 0, 0});
        room->patrolNodes.emplace_back(n);
    }
    engine::Transform* first = &room->patrolNodes[0].Get()->transform();
    engine::Transform* last = &room->patrolNodes[2].Get()->transform();
    EXPECT_EQ(room->GetNextPatrolNode(first, false), last);
    EXPECT_EQ(room->GetNextPatrolNode(last, true), first);
    EXPECT_EQ(room->GetNextPatrolNode(nullptr, true), nullptr);
    EXPECT_EQ(room->GetClosestPatrolNode({1, 0, 0}), last);
}

TEST(DoorDirections, CounterpartsAndFacings) {
    using D = E_DOOR_DIRECTION;
    struct Case {
        D d, counterpart;
        engine::Vec3 facing;
    } cases[] = {{D::START, D::START, {1, 0, 0}}, {D::NORTH, D::SOUTH, {1, 0, 0}}, {D::EAST, D::WEST, {1, 0, 0}},
                 {D::SOUTH, D::NORTH, {0, 0, -1}}, {D::WEST, D::EAST, {-1, 0, 0}}, {D::END, D::END, {1, 0, 0}}};
    for (const Case& c : cases) {
        EXPECT_EQ(Door::CounterpartDirection(c.d), c.counterpart);
        // Turns the forward axis +z by the door's rotation; the tolerance absorbs rounding in that
        // product.
        const engine::Vec3 f = Door::DirectionToRotation(c.d) * engine::Vec3(0, 0, 1);
        EXPECT_NEAR(glm::length(f - c.facing), 0, 1e-5f) << ToString(c.d);
    }
}

} // namespace
