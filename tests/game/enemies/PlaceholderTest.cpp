// The placeholder enemies as the content builds them: bodies without a controller or navigation
// agent that still join their room and fall to the player's bullets like any other enemy.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EnemyTestWorld.h"
#include "enemies/GeneralAI.h"
#include "math/Rotation.h"
#include "player/BulletTracer.h"

namespace {

using enemies_test::EnemyTestWorld;

std::vector<std::string> PlaceholderKinds() {
    std::vector<std::string> kinds;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(enemies_test::ContentRoot()) + "/Prefabs/Placeholders/Enemies"))
        if (entry.path().extension() == ".json") kinds.push_back(entry.path().stem().string());
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

// A player bullet from the height of the character's gun along +z, cast as the fire controller casts it.
void Shoot(EnemyTestWorld& t, engine::Vec3 from, int damage) {
    engine::GameObject* obj = t.library.Instantiate("Prefabs/SinglePlayer/Bullets/PlayerBullet", from,
                                                    engine::Rotation::LookRotation({0, 0, 1}));
    ASSERT_NE(obj, nullptr);
    auto* bullet = obj->GetComponent<BulletTracer>();
    ASSERT_NE(bullet, nullptr);
    static engine::RaycastHit hits[10];
    std::vector<engine::RaycastHit> sorted;
    bullet->Init(nullptr, damage, 30, false, false, false, 0, nullptr);
    bullet->Cast(true, false, hits, sorted, nullptr);
}

TEST(PlaceholderTest, EveryKindJoinsItsRoomAndIsKilledByPlayerBullets) {
    const std::vector<std::string> kinds = PlaceholderKinds();
    ASSERT_FALSE(kinds.empty());
    for (const std::string& kind : kinds) {
        SCOPED_TRACE(kind);
        EnemyTestWorld t;
        // The masks of the level's dynamics settings: the player's shots stop at obstacles and
        // occluders and hit enemies.
        t.masks->attackMask = engine::Physics::GetMask({"Obstacles", "Enemy", "Occluder"});
        t.masks->enemyMask = engine::Physics::GetMask({"Enemy"});
        t.BuildFloor(20);
        t.MakePlayer({0, 0, 0});
        LevelRoom* room = t.MakeLevelRoom();
        engine::GameObject* obj = t.library.Instantiate("Prefabs/Placeholders/Enemies/" + kind, {0, 0, 6},
                                                        engine::Quat(1, 0, 0, 0));
        ASSERT_NE(obj, nullptr);
        auto* body = obj->GetComponent<GeneralAI>();
        ASSERT_NE(body, nullptr);
        t.world.Step(2);
        ASSERT_EQ(room->enemies.size(), 1u);
        const int full = body->health;
        ASSERT_GT(full, 0);

        const engine::Vec3 gun{0, 1.1f, 0};
        Shoot(t, gun, 10);
        t.world.Step();
        EXPECT_EQ(body->health, full - 10);
        Shoot(t, gun, full);
        t.world.Step();
        EXPECT_TRUE(body->IsDead());
        EXPECT_TRUE(room->enemies.empty());
    }
}

} // namespace
