/*
 * Tests NavigationWorld directly, without components: area tables, mesh building, point, path and
 * ray queries, agents and the build cache. Most tests build a small room and compare results with
 * distances worked out from its walls and the agent radius. Queries choose their meshes by an area
 * mask, while agents are reached through handles that stop being valid on removal. Agents outlive
 * Clear and are placed again by the next build. The cache test removes in-process memory of
 * earlier builds, so only files on disk can supply a mesh.
 */
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <cmath>

#include <gtest/gtest.h>

#include "navigation/NavigationWorld.h"
#include "support/HeadlessWorld.h"
#include "NavFixtures.h"

using namespace engine;

namespace {

constexpr uint32_t kSmall = NavAreaMask(NavAreas::Small);
constexpr uint32_t kMedium = NavAreaMask(NavAreas::Medium);
constexpr uint32_t kFly = NavAreaMask(NavAreas::Fly);
constexpr uint32_t kLarge = NavAreaMask(NavAreas::Large);

class NavigationWorldTest : public ::testing::Test {
protected:
    testing_support::HeadlessWorld headless; // fails the test on unexpected error lines
    NavigationWorld world;
};

TEST_F(NavigationWorldTest, DefaultAreasAndMasks) {
    struct Case {
        const char* name;
        int index;
        uint32_t mask;
    };
    // Each mask is 1 shifted by the area's index, so LARGE at 3 gives 8. An unknown name gives
    // index -1 and an empty mask, which selects nothing.
    for (const Case& c : {Case{"SMALL", 0, 1u}, Case{"MEDIUM", 1, 2u}, Case{"FLY", 2, 4u}, Case{"LARGE", 3, 8u},
                          Case{"NONE", -1, 0u}}) {
        EXPECT_EQ(world.FindArea(c.name), c.index) << c.name;
        EXPECT_EQ(world.AreaMask(c.name), c.mask) << c.name;
    }
    EXPECT_EQ(NavAreaMask(NavAreas::Fly), 4u);
    // Indices outside 0 to 31 give an empty mask. Shifting a 32-bit value by -1 or 32 would be
    // undefined.
    EXPECT_EQ(NavAreaMask(-1), 0u);
    EXPECT_EQ(NavAreaMask(32), 0u);
}

TEST_F(NavigationWorldTest, RejectsBadAreaTablesAndKeepsTheOldOne) {
    // Must come before the calls that log, since the fixture fails on error lines nobody
    // announced.
    headless.ExpectError("navigation area");
    EXPECT_FALSE(world.SetAreas({}));
    // Two areas may not share a name, as lookups by name could not tell them apart.
    EXPECT_FALSE(world.SetAreas({{"A", 0.5f, 2.f, 45.f, 0.5f, false}, {"A", 0.5f, 2.f, 45.f, 0.5f, false}}));
    // Same row as above except for 90 in place of 45, so that value alone causes the refusal.
    EXPECT_FALSE(world.SetAreas({{"A", 0.5f, 2.f, 90.f, 0.5f, false}}));
    // Still the four default areas: a refused table changes nothing.
    EXPECT_EQ(world.Areas().size(), 4u);
}

TEST_F(NavigationWorldTest, BuildRejectsBrokenInput) {
    headless.ExpectError("navigation build");
    NavBuildInput in = navtest::WallRoom();
    // Three indices are added to make a whole triangle, so the count stays valid and only the
    // reference to vertex 999 is broken.
    in.indices.push_back(999);
    in.indices.push_back(0);
    in.indices.push_back(1);
    EXPECT_FALSE(world.Build(in));
    EXPECT_FALSE(world.Build(NavBuildInput{}));
    EXPECT_FALSE(world.HasMesh(NavAreas::Small));
}

TEST_F(NavigationWorldTest, BuildsOneMeshPerArea) {
    ASSERT_TRUE(world.Build(navtest::WallRoom()));
    for (int a = 0; a < 4; ++a) EXPECT_TRUE(world.HasMesh(a)) << a;
    ASSERT_EQ(world.LastBuildStats().areas.size(), 4u);
    EXPECT_GT(world.LastBuildStats().areas[0].polygons, 0);
    int boundaryEdges = 0;
    // The flag adds 0 or 1, so the sum counts boundary edges alone.
    world.ForEachPolygonEdge(NavAreas::Small, [&](const Vec3&, const Vec3&, bool boundary) { boundaryEdges += boundary; });
    // A bare square would have four. The notch cut by the wall and the second floor must add more.
    EXPECT_GT(boundaryEdges, 4);
}

TEST_F(NavigationWorldTest, SamplePosition) {
    ASSERT_TRUE(world.Build(navtest::WallRoom()));
    // Above the floor: straight down onto it.
    auto hit = world.SamplePosition({5.f, 1.f, 5.f}, 2.f, kMedium);
    // The result converts to false when nothing is found, so it has to be checked before it is
    // read.
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->position.x, 5.f, 0.05f);
    EXPECT_NEAR(hit->position.y, 0.f, 0.05f);
    EXPECT_NEAR(hit->position.z, 5.f, 0.05f);
    EXPECT_NEAR(hit->distance, 1.f, 0.05f);
    EXPECT_EQ(hit->areaIndex, NavAreas::Medium);
    // Out of reach, and a mask with no built area.
    EXPECT_FALSE(world.SamplePosition({5.f, 5.f, 5.f}, 2.f, kMedium));
    // Bit 7 belongs to none of the four areas.
    EXPECT_FALSE(world.SamplePosition({5.f, 0.f, 5.f}, 2.f, 1u << 7));
    EXPECT_FALSE(world.SamplePosition({5.f, 0.f, 5.f}, -1.f, kMedium));

    // Inside the wall: pushed out by at least the agent radius. With several areas the smaller
    // agent's mesh reaches nearer, so it wins.
    const Vec3 inWall{10.f, 0.f, 8.f};
    auto small = world.SamplePosition(inWall, 3.f, kSmall);
    auto large = world.SamplePosition(inWall, 3.f, kLarge);
    auto both = world.SamplePosition(inWall, 3.f, kSmall | kLarge);
    ASSERT_TRUE(small && large && both);
    // Measured from the wall's centre line at x = 10: half thickness 0.5 plus the small agent's
    // radius 0.4, less 0.05 of tolerance, so at least 0.85.
    EXPECT_GE(std::fabs(small->position.x - 10.f), 0.5f + 0.4f - 0.05f);
    EXPECT_GT(large->distance, small->distance);
    EXPECT_EQ(both->areaIndex, NavAreas::Small);
}

TEST_F(NavigationWorldTest, PathGoesAroundTheWall) {
    ASSERT_TRUE(world.Build(navtest::WallRoom()));
    NavPath path;
    const Vec3 start{5.f, 0.f, 5.f}, end{15.f, 0.f, 5.f};
    ASSERT_EQ(world.CalculatePath(start, end, kMedium, path), PathStatus::Complete);
    // A straight path has two corners, its start and end. Going round the wall needs at least one
    // turn between them.
    ASSERT_GE(path.count, 3);
    EXPECT_NEAR(glm::distance(path.corners[0], start), 0.f, 0.2f);
    EXPECT_NEAR(glm::distance(path.corners[path.count - 1], end), 0.f, 0.2f);
    EXPECT_EQ(path.areaIndex, NavAreas::Medium);
    // Round the end of the wall at z = 16: past it, plus the agent radius.
    float maxZ = 0.f;
    for (const Vec3& c : path.Corners()) maxZ = std::max(maxZ, c.z);
    EXPECT_GT(maxZ, 16.f + 0.5f);
    // The bound is two straight legs by way of (10, 16.5), each hypot(5, 11.5) or about 12.54, so
    // about 25.1 in all.
    EXPECT_GT(path.Length(), 2.f * std::hypot(5.f, 16.5f - 5.f));
}

TEST_F(NavigationWorldTest, UnreachableEndGivesPartialPathTowardIt) {
    ASSERT_TRUE(world.Build(navtest::WallRoom()));
    NavPath path;
    const Vec3 island{32.f, 0.f, 2.f};
    ASSERT_EQ(world.CalculatePath({15.f, 0.f, 5.f}, island, kMedium, path), PathStatus::Partial);
    // A partial path still counts as usable, so callers can follow it as far as it goes.
    EXPECT_TRUE(PathUsable(path.status));
    ASSERT_GE(path.count, 2);
    // Ends at the edge of the main floor nearest the island.
    EXPECT_GT(path.corners[path.count - 1].x, 18.5f);
    // The last corner must stay on the main floor, which ends at x = 20, and not jump the gap to x
    // = 30.
    EXPECT_LT(path.corners[path.count - 1].x, 20.f);
}

TEST_F(NavigationWorldTest, PathEndsOffTheMeshAreInvalid) {
    ASSERT_TRUE(world.Build(navtest::WallRoom()));
    NavPath path;
    EXPECT_EQ(world.CalculatePath({5.f, 0.f, 5.f}, {100.f, 0.f, 100.f}, kMedium, path), PathStatus::Invalid);
    // A failed query leaves no corners behind for a caller to follow by mistake.
    EXPECT_EQ(path.count, 0);
    EXPECT_EQ(world.CalculatePath({-50.f, 0.f, 5.f}, {5.f, 0.f, 5.f}, kMedium, path), PathStatus::Invalid);
    // Both ends are on the mesh here, so the empty mask alone makes the path invalid.
    EXPECT_EQ(world.CalculatePath({5.f, 0.f, 5.f}, {6.f, 0.f, 5.f}, 0u, path), PathStatus::Invalid);
}

TEST_F(NavigationWorldTest, RaycastStopsAtTheWallOrReturnsItsEnd) {
    ASSERT_TRUE(world.Build(navtest::WallRoom()));
    // The height of 0.7 is off the floor on purpose: a clear ray must return this exact point, not
    // one snapped to the mesh.
    const Vec3 clearEnd{5.3f, 0.7f, 14.1f};
    const NavRaycastResult clear = world.Raycast({5.f, 0.f, 5.f}, clearEnd, kMedium);
    EXPECT_FALSE(clear.blocked);
    EXPECT_EQ(clear.position, clearEnd);

    const NavRaycastResult blocked = world.Raycast({5.f, 0.f, 5.f}, {15.f, 0.f, 5.f}, kMedium);
    EXPECT_TRUE(blocked.blocked);
    // The mesh ends the agent radius (0.6) short of the wall's face at x = 9.5.
    EXPECT_NEAR(blocked.position.x, 9.5f - 0.6f, 0.35f);
    EXPECT_NEAR(blocked.position.z, 5.f, 0.01f);
    // The normal points back toward the ray, which travels along +x.
    EXPECT_NEAR(blocked.normal.x, -1.f, 0.05f);
    // Distance is measured along the ray from its start, here about 8.9 - 5 = 3.9.
    EXPECT_NEAR(blocked.distance, blocked.position.x - 5.f, 0.05f);

    const NavRaycastResult offMesh = world.Raycast({-50.f, 0.f, 5.f}, {5.f, 0.f, 5.f}, kMedium);
    EXPECT_TRUE(offMesh.blocked);
    // A ray that starts off the mesh goes nowhere and reports its own start.
    EXPECT_EQ(offMesh.position, Vec3(-50.f, 0.f, 5.f));
}

TEST_F(NavigationWorldTest, FlyingAreaIgnoresLowObstacles) {
    ASSERT_TRUE(world.Build(navtest::LowWallRoom()));
    const Vec3 start{5.f, 0.f, 10.f}, end{15.f, 0.f, 10.f};
    NavPath fly, walk;
    ASSERT_EQ(world.CalculatePath(start, end, kFly, fly), PathStatus::Complete);
    ASSERT_EQ(world.CalculatePath(start, end, kMedium, walk), PathStatus::Complete);
    EXPECT_NEAR(fly.Length(), 10.f, 0.2f);
    // The walker has to pass z = 2 or z = 18 on its way, which more than doubles the straight 10.
    EXPECT_GT(walk.Length(), 20.f);
    EXPECT_FALSE(world.Raycast(start, end, kFly).blocked);
    EXPECT_TRUE(world.Raycast(start, end, kMedium).blocked);
    // Both areas in the mask: the straight path wins.
    NavPath either;
    // With several areas allowed, the query compares their paths: 10 for flying against more than
    // 20 for walking.
    ASSERT_EQ(world.CalculatePath(start, end, kFly | kMedium, either), PathStatus::Complete);
    EXPECT_EQ(either.areaIndex, NavAreas::Fly);
}

TEST_F(NavigationWorldTest, UnmarkedObstaclesBlockFlyersToo) {
    NavBuildInput in = navtest::LowWallRoom();
    // The box stays the same and only its flag changes, so the flag alone decides whether flyers
    // are blocked.
    in.obstacles[0].low = false;
    ASSERT_TRUE(world.Build(in));
    EXPECT_TRUE(world.Raycast({5.f, 0.f, 10.f}, {15.f, 0.f, 10.f}, kFly).blocked);
}

TEST_F(NavigationWorldTest, ClearDropsMeshesButKeepsAgentsForTheNextBuild) {
    ASSERT_TRUE(world.Build(navtest::WallRoom()));
    const AgentId id = world.AddAgent(NavAreas::Medium, {5.f, 0.f, 5.f}, {});
    ASSERT_TRUE(world.IsOnMesh(id));
    world.Clear();
    EXPECT_FALSE(world.SamplePosition({5.f, 0.f, 5.f}, 2.f, kMedium));
    NavPath path;
    EXPECT_EQ(world.CalculatePath({5.f, 0.f, 5.f}, {6.f, 0.f, 5.f}, kMedium, path), PathStatus::Invalid);
    // Losing the mesh does not end the agent's life: its handle stays valid, though it is no
    // longer placed.
    EXPECT_TRUE(world.IsValid(id));
    EXPECT_FALSE(world.IsOnMesh(id));
    EXPECT_FALSE(world.SetDestination(id, {15.f, 0.f, 5.f})); // remembered for when it is placed

    ASSERT_TRUE(world.Build(navtest::WallRoom()));
    // Building places the waiting agent again and plans a path to the destination it was given in
    // between, with no new call from the caller.
    EXPECT_TRUE(world.IsOnMesh(id));
    EXPECT_TRUE(world.HasPath(id));
    EXPECT_NEAR(world.GetDestination(id).x, 15.f, 0.2f);
}

TEST_F(NavigationWorldTest, AgentHandlesGoStale) {
    ASSERT_TRUE(world.Build(navtest::WallRoom()));
    const AgentId a = world.AddAgent(NavAreas::Small, {5.f, 0.f, 5.f}, {});
    EXPECT_TRUE(world.RemoveAgent(a));
    const AgentId b = world.AddAgent(NavAreas::Small, {6.f, 0.f, 5.f}, {});
    // The freed slot is used again, so the index alone cannot identify an agent. The old handle
    // must fail although its index is in use once more.
    EXPECT_EQ(a.index, b.index);
    EXPECT_FALSE(world.IsValid(a));
    EXPECT_FALSE(world.RemoveAgent(a));
    EXPECT_EQ(world.GetAreaIndex(a), -1);
    EXPECT_TRUE(world.IsValid(b));
    EXPECT_EQ(world.AgentCount(), 1);
    headless.ExpectError("does not exist");
    // Areas run from 0 to 3, so 9 names none, and the returned id tests as false.
    EXPECT_FALSE(world.AddAgent(9, {}, {}));
}

TEST_F(NavigationWorldTest, WarpMovesOntoTheMeshOrRefuses) {
    ASSERT_TRUE(world.Build(navtest::WallRoom()));
    const AgentId id = world.AddAgent(NavAreas::Medium, {5.f, 0.f, 5.f}, {});
    ASSERT_TRUE(world.SetDestination(id, {15.f, 0.f, 5.f}));
    EXPECT_FALSE(world.Warp(id, {100.f, 0.f, 100.f}));
    // A refused warp leaves the agent and its path as they were.
    EXPECT_TRUE(world.HasPath(id));
    ASSERT_TRUE(world.Warp(id, {15.f, 1.f, 15.f}));
    // A successful warp drops the path, which started from the old place. The requested height of
    // 1 is brought down to the floor.
    EXPECT_FALSE(world.HasPath(id));
    EXPECT_NEAR(world.GetPosition(id).x, 15.f, 0.05f);
    EXPECT_NEAR(world.GetPosition(id).y, 0.f, 0.05f);
}

// Two agents walking head-on down the same line: without avoidance they walk through each other on
// it; at every other level they step aside and keep apart.
TEST_F(NavigationWorldTest, AvoidanceLevelDecidesWhetherAgentsStepAside) {
    ASSERT_TRUE(world.Build(navtest::WallRoom()));
    EXPECT_EQ(AgentParams{}.avoidance, NavAvoidance::High);
    struct Case {
        NavAvoidance level;
        bool stepsAside;
    };
    for (const Case& c : {Case{NavAvoidance::None, false}, Case{NavAvoidance::Low, true},
                          Case{NavAvoidance::Medium, true}, Case{NavAvoidance::High, true}}) {
        SCOPED_TRACE(int(c.level));
        // Clears the pair left by the previous level, which would otherwise stand in the way of
        // this one.
        world.RemoveAllAgents();
        AgentParams p;
        p.radius = 0.4f;
        p.avoidance = c.level;
        const AgentId a = world.AddAgent(NavAreas::Small, {5.f, 0.f, 2.f}, p);
        const AgentId b = world.AddAgent(NavAreas::Small, {5.f, 0.f, 14.f}, p);
        ASSERT_TRUE(world.SetDestination(a, {5.f, 0.f, 14.f}));
        ASSERT_TRUE(world.SetDestination(b, {5.f, 0.f, 2.f}));
        // Aside keeps the widest departure of either agent from the line x = 5. Closest starts at
        // 100, far above any distance in the room, so the first frame replaces it.
        float aside = 0, closest = 100;
        // 360 steps of 1/60 are 6 seconds, in which each agent has 12 units to cover.
        for (int f = 0; f < 360; ++f) {
            world.Update(1.f / 60.f);
            const Vec3 pa = world.GetPosition(a), pb = world.GetPosition(b);
            aside = std::max({aside, std::fabs(pa.x - 5.f), std::fabs(pb.x - 5.f)});
            closest = std::min(closest, glm::distance(pa, pb));
        }
        // Both must still arrive, so stepping aside may delay an agent but not make it lose its
        // way.
        EXPECT_NEAR(world.GetPosition(a).z, 14.f, 0.2f);
        EXPECT_NEAR(world.GetPosition(b).z, 2.f, 0.2f);
        if (c.stepsAside) {
            EXPECT_GT(aside, 0.2f);
            // Two radii of 0.4 touch at 0.8, so the bound of 0.5 allows some overlap but no
            // walking through.
            EXPECT_GT(closest, 0.5f);
        } else {
            EXPECT_LT(aside, 0.01f);
            EXPECT_LT(closest, 0.1f);
        }
    }
}

// Built meshes are kept in the cache folder and read back by the next build of the same input; a
// file that does not read back whole is built anew without a word and replaced.
TEST_F(NavigationWorldTest, BuiltMeshesAreReadBackFromTheCacheFolderUnlessDamaged) {
    // The process id keeps parallel test runs apart, and removing the folder first makes sure that
    // the first build finds no file.
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("navcache-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    NavWorldSettings settings;
    settings.cacheDirectory = dir;
    auto build = [&](NavigationWorld& w) {
        NavigationWorld::ForgetRememberedBuilds(); // only the folder remembers
        EXPECT_TRUE(w.Build(navtest::WallRoom()));
        return w.LastBuildStats().fromCache;
    };
    auto path = [](NavigationWorld& w) {
        NavPath p;
        EXPECT_EQ(w.CalculatePath({5.f, 0.f, 5.f}, {15.f, 0.f, 5.f}, kSmall, p), PathStatus::Complete);
        // Copies just the corners in use, up to count, so that two paths can be compared as whole
        // vectors.
        return std::vector<Vec3>(p.corners.begin(), p.corners.begin() + p.count);
    };
    NavigationWorld first(settings);
    EXPECT_FALSE(build(first));
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path());
    // All four areas of one build share a single file.
    ASSERT_EQ(files.size(), 1u);
    const std::vector<Vec3> built = path(first);

    NavigationWorld again(settings);
    EXPECT_TRUE(build(again));
    // Exact equality is meant: a mesh read back must give the same route as the one built.
    EXPECT_EQ(path(again), built);
    EXPECT_EQ(again.LastBuildStats().areas[0].polygons, first.LastBuildStats().areas[0].polygons);

    struct Damage {
        const char* name;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*apply)(std::string&);
    };
    const Damage damages[] = {
        {"empty", [](std::string& b) { b.clear(); }},
        {"cut short", [](std::string& b) { b.resize(b.size() / 2); }},
        {"a byte flipped", [](std::string& b) { b[b.size() / 3] ^= 0x10; }},
        {"another format", [](std::string& b) { b[0] = 'X'; }},
        {"one byte more", [](std::string& b) { b.push_back('\0'); }},
    };
    // Each round starts from a good file, because the round before ended by checking that its
    // damaged one had been replaced under the same name.
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        std::string bytes;
        {
            // The inner scope closes the file before it is written again below.
            std::ifstream in(files[0], std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        d.apply(bytes);
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the next world reads it.
        std::ofstream(files[0], std::ios::binary | std::ios::trunc) << bytes;
        NavigationWorld w(settings);
        EXPECT_FALSE(build(w));
        // The rebuilt mesh must give the original route, so the damage left no trace in the
        // result.
        EXPECT_EQ(path(w), built);
        NavigationWorld next(settings);
        EXPECT_TRUE(build(next)) << "the damaged file was replaced";
    }

    // Other settings are another build.
    NavigationWorld other(settings);
    std::vector<NavAreaSettings> areas = DefaultNavAreas();
    // Changing one radius in one area is enough to make the stored build unfit, though the room
    // itself is the same.
    areas[0].agentRadius += 0.1f;
    ASSERT_TRUE(other.SetAreas(areas));
    EXPECT_FALSE(build(other));
    std::filesystem::remove_all(dir);
}

} // namespace
