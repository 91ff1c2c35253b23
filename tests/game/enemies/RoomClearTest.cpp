// A room of shipped grunts cleared by the local player: the last kill sends every orb to the
// player, and the exit opens only once they are collected.
#include <gtest/gtest.h>

#include "EnemyTestWorld.h"
#include "enemies/GruntAI.h"
#include "session/Door.h"

namespace {

using enemies_test::EnemyTestWorld;

TEST(RoomClearTest, TheExitOpensAfterTheKilledGruntsOrbsFlyIn) {
    EnemyTestWorld t;
    t.BuildFloor(30);
    SinglePlayerNetworkedPlayer* player = SinglePlayerNetworkedPlayer::Create();
    ASSERT_NE(player, nullptr);
    player->SpawnRPC({0, 0, 0}, engine::Quat(1, 0, 0, 0));
    LevelRoom* room = t.MakeLevelRoom();
    auto* exit = t.world.Create("Door_EAST", &room->gameObject())->AddComponent<Door>();
    exit->direction = E_DOOR_DIRECTION::EAST;
    room->doors.emplace_back(exit);

    std::vector<GruntAI*> grunts;
    for (engine::Vec3 at : {engine::Vec3(8, 0, 8), engine::Vec3(-8, 0, 8)}) {
        engine::GameObject* g = t.library.Instantiate("Prefabs/SinglePlayer/Enemies/Grunt", at, engine::Quat(1, 0, 0, 0));
        ASSERT_NE(g, nullptr);
        grunts.push_back(g->GetComponent<GruntAI>());
    }
    t.world.Step(2);
    ASSERT_EQ(room->enemies.size(), 2u);
    EXPECT_FALSE(exit->isOpen || exit->isOpening);

    const engine::NetPlayer me = player->Owner();
    grunts[0]->Damage(me, 1000, false);
    t.world.Advance(1);
    EXPECT_FALSE(XpObject::goToPlayer);
    EXPECT_FALSE(exit->isOpen || exit->isOpening);
    grunts[1]->Damage(me, 1000, false);
    // Two grunts of difficulty 1 share the room's ten orbs.
    EXPECT_EQ(XpObject::allXP().size(), 10u);
    EXPECT_TRUE(XpObject::goToPlayer);

    const double opened = t.StepUntil([&] { return exit->isOpen || exit->isOpening; }, 5);
    ASSERT_GE(opened, 0);
    // Opened because the orbs arrived, not because the 3-second wait gave up on them.
    EXPECT_LT(opened, XpObject::kWaitForXPLimit);
    std::erase_if(XpObject::allXP(), [](const engine::Handle<XpObject>& h) { return !h; });
    EXPECT_TRUE(XpObject::allXP().empty());

    const nlohmann::json& report = RunReport::Data();
    EXPECT_EQ(report["kills"].value("GRUNT", 0.0), 2.0);
    EXPECT_EQ(report.value("roomsCleared", 0.0), 1.0);
}

} // namespace
