#include <vector>

#include <gtest/gtest.h>

#include "core/GameObject.h"
#include "session/BossRoom.h"
#include "session/LevelRoom.h"
#include "session/SinglePlayerLevelManager.h"
#include "support/HeadlessWorld.h"
#include "player/InputManager.h"
#include "ui/MenusController.h"
#include "ui/TransitionFade.h"
#include "RoomFixture.h"

using D = E_DOOR_DIRECTION;
using room_fixture::MakeRoom;

namespace {

float endedWith = -1;
int endedCount = 0;
void OnEnded(float progress) {
    endedWith = progress;
    ++endedCount;
}

// A world scene built in code: the level manager, a start room, ordinary rooms for every running
// side and both boss rooms, and the fade the transitions wait for. The level manager is driven
// directly (no player character, no session).
struct LevelWorld : ::testing::Test {
    testing_support::HeadlessWorld w;
    SinglePlayerLevelManager* level = nullptr;

    void Build(int numRooms) {
        SinglePlayerLevelManager::RegisterRemoteCalls();
        SinglePlayerLevelManager::SetProperties(3, E_WORLD::FOREST, numRooms, engine::Curve::Linear(0, 0, 1, 1), 0, 0,
                                                {}, {}, {});
        SinglePlayerLevelManager::sessionName = "AB3C";
        SinglePlayerLevelManager::onLevelEnded = &OnEnded;
        endedWith = -1;
        endedCount = 0;
        w.Create("Fade")->AddComponent<TransitionFade>();
        engine::GameObject* rooms = w.Create("Rooms");
        LevelRoom* start = MakeRoom(w, "Start", {0, 0, 0}, {D::START, D::EAST}, rooms);
        const std::vector<std::vector<D>> sides = {{D::WEST, D::EAST}, {D::WEST, D::NORTH, D::EAST},
                                                   {D::SOUTH, D::EAST}, {D::WEST, D::SOUTH, D::EAST},
                                                   {D::NORTH, D::EAST}};
        float x = 100;
        for (const auto& s : sides) MakeRoom(w, "Room", {x += 100, 0, 0}, s, rooms);
        MakeRoom<BossRoom>(w, "Mid", {x += 100, 0, 0}, {D::WEST, D::EAST, D::NORTH, D::SOUTH}, rooms)->midRoom = true;
        MakeRoom<BossRoom>(w, "End", {x += 100, 0, 0}, {D::WEST, D::EAST, D::NORTH, D::SOUTH}, rooms)->endRoom = true;
        level = w.Create("Level")->AddComponent<SinglePlayerLevelManager>();
        level->startRoom = start;
        level->rooms = rooms;
        w.Step(2); // rooms hide themselves; the start sequence generates and starts the round
    }
    void TearDown() override { SinglePlayerLevelManager::onLevelEnded = nullptr; }

    // Walks out of the current room and waits for the transition to finish.
    void Pass() {
        level->TryTransitionToNextRoom();
        for (int i = 0; i < 600 && level->IsTransitioning(); ++i) w.Step();
        ASSERT_FALSE(level->IsTransitioning());
    }
};

TEST_F(LevelWorld, StartSequenceGeneratesAndStartsInTheStartRoom) {
    Build(20);
    EXPECT_EQ(SinglePlayerLevelManager::numRooms, 21);
    EXPECT_EQ(level->seed, 67516665);
    ASSERT_EQ(level->roomDefinitions.size(), 21u);
    EXPECT_EQ(level->CurrentRoom(), level->startRoom.Get());
    EXPECT_EQ(level->CurrentRoom()->RoomNumber(), 1);
    EXPECT_TRUE(level->startRoom->gameObject().activeSelf());
    EXPECT_TRUE(level->startRoom->GetDoor(D::EAST)->isOpening);
}

TEST_F(LevelWorld, ScriptedRunWalksEveryTransitionToTheEnd) {
    Build(6);
    const auto& links = level->roomDefinitions;
    ASSERT_EQ(links.size(), 7u);
    for (size_t i = 1; i < links.size(); ++i) {
        Pass();
        SCOPED_TRACE(i);
        LevelRoom* room = level->CurrentRoom();
        ASSERT_EQ(room, links[i].room.Get());
        EXPECT_EQ(room->RoomNumber(), static_cast<int>(i) + 1);
        EXPECT_TRUE(room->gameObject().activeSelf());
        EXPECT_FALSE(level->startRoom->gameObject().activeSelf());
        EXPECT_EQ(level->InLastRoom(), i + 1 == links.size());
        if (auto* boss = dynamic_cast<BossRoom*>(room)) {
            EXPECT_TRUE(boss->allowGameplay) << "introduction over";
        }
    }
    EXPECT_EQ(SinglePlayerLevelManager::roomsEntered, 7);
    level->TryTransitionToNextRoom();
    w.Step();
    EXPECT_EQ(endedWith, 1.0f);
    w.Advance(1.5);
    EXPECT_FALSE(level->endingLevel);
    EXPECT_EQ(endedCount, 1);
}

TEST_F(LevelWorld, TransitionRequestsDuringATransitionAreIgnored) {
    Build(6);
    level->TryTransitionToNextRoom();
    ASSERT_TRUE(level->IsTransitioning());
    level->TryTransitionToNextRoom();
    EXPECT_EQ(level->transitionIndex, 1);
    EXPECT_FALSE(level->TransitionToRoom(level->roomDefinitions[2].room.Get(), D::WEST, D::EAST, 2, {}));
}

TEST_F(LevelWorld, DeathProgressFollowsTheRoomNumber) {
    Build(20);
    // 20 rooms after the start room: the divisor is 22.
    EXPECT_FLOAT_EQ(level->DeathProgress(), 1.0f / 22);
    for (int i = 0; i < 10; ++i) Pass();
    EXPECT_EQ(level->CurrentRoom()->RoomNumber(), 11);
    EXPECT_TRUE(dynamic_cast<BossRoom*>(level->CurrentRoom()));
    level->FailLevel();
    w.Advance(2.5);
    EXPECT_EQ(endedCount, 0) << "a failed level waits 3 s before ending";
    w.Advance(1);
    EXPECT_FLOAT_EQ(endedWith, 0.5f);
}

// LEAVE LEVEL on the pause menu ends the attempt as a death would: the game resumes, input stops,
// and the progress of the room reached is submitted after the same wait; a second press while the
// level is ending changes nothing.
TEST_F(LevelWorld, LeavingALevelEndsItWithTheProgressReachedAsADeathWould) {
    Build(20);
    for (int i = 0; i < 4; ++i) Pass();
    ASSERT_EQ(level->CurrentRoom()->RoomNumber(), 5);
    auto* menus = w.Create("Menus")->AddComponent<MenusController>();
    w.Step();
    menus->PauseGame(false);
    menus->LeaveLevel();
    EXPECT_FALSE(menus->Paused());
    EXPECT_TRUE(level->endingLevel);
    menus->LeaveLevel();
    w.Advance(3.5);
    EXPECT_EQ(endedCount, 1);
    EXPECT_FLOAT_EQ(endedWith, 5.0f / 22);
    InputManager::Unfreeze();
}

TEST_F(LevelWorld, DeathWithoutARoomGivesZeroAndASecondEndIsIgnored) {
    Build(6);
    level->currentRoom = nullptr;
    EXPECT_EQ(level->DeathProgress(), 0);
    level->EndLevel(0.25f);
    level->EndLevel(1.0f);
    w.Advance(5);
    EXPECT_EQ(endedCount, 1);
    EXPECT_EQ(endedWith, 0.25f);
    EXPECT_EQ(SinglePlayerLevelManager::lastPlayedProgress, 0.25f);
}

} // namespace
