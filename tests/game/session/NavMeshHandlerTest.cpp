#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameObject.h"
#include "core/Runtime.h"
#include "navigation/NavigationSystem.h"
#include "physics/BoxCollider.h"
#include "session/NavBlock.h"
#include "session/NavMeshHandler.h"
#include "session/PatrolRoute.h"
#include "support/HeadlessWorld.h"

using engine::GameObject;
using engine::Vec3;

namespace {

// A 20 x 20 floor under "Ground"; obstacles under "Map" or marked NavBlock elsewhere. The handler is
// created last, as a scene's would see the whole scene at its first activation.
struct NavScene : ::testing::Test {
    testing_support::HeadlessWorld w;
    engine::NavigationSystem nav{w.runtime()};
    GameObject* ground = w.Create("Ground");
    GameObject* map = w.Create("Map");

    void SetUp() override { Box(ground, {10, -0.5f, 10}, {20, 1, 20}); }

    GameObject* Box(GameObject* parent, Vec3 centre, Vec3 size, const char* name = "Box") {
        GameObject* o = w.Create(name, parent);
        o->transform().SetPosition(centre);
        o->AddComponent<engine::BoxCollider>()->size = size;
        return o;
    }

    NavMeshHandler* Handler() {
        GameObject* o = w.Create("NavMesh");
        o->SetActive(false);
        auto* h = o->AddComponent<NavMeshHandler>();
        h->groundRoot = ground;
        h->mapRoot = map;
        o->SetActive(true);
        return h;
    }

    static float MaxZ(const engine::NavPath& path) {
        float z = -1e9f;
        for (Vec3 c : path.Corners()) z = std::max(z, c.z);
        return z;
    }
};

} // namespace

TEST(NavGroups, AreaMasks) {
    struct Case {
        E_NAV_GROUP group;
        uint32_t mask;
    };
    // The game's table: SMALL 0, MEDIUM 1, FLY 2, LARGE 3.
    for (const Case& c : {Case{E_NAV_GROUP::SMALL, 1u}, Case{E_NAV_GROUP::MEDIUM, 2u}, Case{E_NAV_GROUP::LARGE, 8u},
                          Case{E_NAV_GROUP::FLY, 4u}})
        EXPECT_EQ(NavMeshHandler::AreaMask(c.group), c.mask) << static_cast<int>(c.group);
    // A missing area name (index -1) gives bit 31; the shift count wraps at 32.
    EXPECT_EQ(NavMeshHandler::MaskForAreaIndex(-1), 1u << 31);
    EXPECT_EQ(NavMeshHandler::MaskForAreaIndex(33), 2u);
}

TEST_F(NavScene, BuildsFromTheSceneWithNavBlocksAndRemovesItsDataWhenDestroyed) {
    // A tall wall at x = 10 over z in [0, 10] under Map, carried on to z = 16 by a build-only block.
    Box(map, {10, 1.5f, 5}, {1, 3, 10}, "Wall");
    GameObject* block = Box(nullptr, {10, 1.5f, 13}, {1, 3, 6}, "Block");
    block->SetActive(false);
    block->AddComponent<NavBlock>();
    block->SetActive(true); // NavBlock deactivates its object at creation
    EXPECT_FALSE(block->activeSelf());

    NavMeshHandler* handler = Handler();
    EXPECT_GE(handler->navMeshDataInstance_id, 0);

    engine::NavPath path;
    ASSERT_TRUE(NavMeshHandler::CalculatePath({5, 0, 5}, {15, 0, 5}, path, E_NAV_GROUP::SMALL));
    EXPECT_GT(MaxZ(path), 16.f); // round the far end of the block
    // The flying area still treats tall walls and blocks as walls.
    ASSERT_TRUE(NavMeshHandler::CalculatePath({5, 0, 5}, {15, 0, 5}, path, E_NAV_GROUP::FLY));
    EXPECT_GT(MaxZ(path), 16.f);

    // An unobstructed straight walk returns its end unchanged; a blocked one stops before the wall.
    const Vec3 end{5.123f, 0.f, 14.987f};
    EXPECT_EQ(NavMeshHandler::Raycast({5, 0, 5}, end, E_NAV_GROUP::SMALL), end);
    const Vec3 stop = NavMeshHandler::Raycast({5, 0, 13}, {15, 0, 13}, E_NAV_GROUP::SMALL);
    EXPECT_LT(stop.x, 10.f);
    EXPECT_GT(stop.x, 8.f);

    engine::NavHit hit;
    EXPECT_TRUE(NavMeshHandler::SamplePosition({5, 1, 5}, hit, 2.f, E_NAV_GROUP::SMALL, false));
    EXPECT_NEAR(hit.position.y, 0.f, 0.3f);
    EXPECT_FALSE(NavMeshHandler::SamplePosition({50, 0, 50}, hit, 2.f, E_NAV_GROUP::SMALL, false));
    // With filterPosition the point is first clamped by the level's filter.
    NavMeshHandler::SetPositionFilter([](Vec3 p) { return Vec3(std::min(p.x, 18.f), p.y, std::min(p.z, 18.f)); });
    EXPECT_TRUE(NavMeshHandler::SamplePosition({50, 0, 50}, hit, 2.f, E_NAV_GROUP::SMALL, true));
    NavMeshHandler::SetPositionFilter(nullptr);

    engine::Runtime::Destroy(&handler->gameObject());
    EXPECT_FALSE(NavMeshHandler::SamplePosition({5, 0, 5}, hit, 2.f, E_NAV_GROUP::SMALL, false));
}

TEST_F(NavScene, FlyersCrossLowObstaclesThatWalkersGoAround) {
    Box(map, {10, 0.5f, 10}, {1, 1, 16}, "Crates"); // 1 high, over z in [2, 18]
    Handler();
    engine::NavPath walk, fly;
    ASSERT_TRUE(NavMeshHandler::CalculatePath({5, 0, 10}, {15, 0, 10}, walk, E_NAV_GROUP::SMALL));
    ASSERT_TRUE(NavMeshHandler::CalculatePath({5, 0, 10}, {15, 0, 10}, fly, E_NAV_GROUP::FLY));
    EXPECT_GT(walk.Length(), 15.f);
    EXPECT_NEAR(fly.Length(), 10.f, 0.5f);
}

TEST_F(NavScene, SceneWithoutFloorsHasNoDataAndSaysSo) {
    engine::Runtime::Destroy(ground);
    NavMeshHandler* handler = Handler();
    EXPECT_TRUE(w.SawLine("no walkable geometry"));
    EXPECT_EQ(handler->navMeshDataInstance_id, -1);
    engine::NavHit hit;
    EXPECT_FALSE(NavMeshHandler::SamplePosition({5, 0, 5}, hit, 2.f, E_NAV_GROUP::SMALL, false));
}

TEST(PatrolRoutes, NodesInChildOrderAsALoop) {
    testing_support::HeadlessWorld w;
    GameObject* route = w.Create("Patrol");
    auto* patrol = route->AddComponent<PatrolRoute>();
    EXPECT_EQ(patrol->Node(0), nullptr);
    for (float x : {1.f, 2.f, 3.f}) w.Create("Node", route)->transform().SetLocalPosition({x, 0, 0});
    std::vector<Vec3> nodes;
    patrol->NodePositions(nodes);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[2], Vec3(3, 0, 0));
    EXPECT_EQ(patrol->Node(3)->position(), Vec3(1, 0, 0));
    EXPECT_EQ(patrol->Node(-1)->position(), Vec3(3, 0, 0));
}
