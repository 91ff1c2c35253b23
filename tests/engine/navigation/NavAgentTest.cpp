/*
 * Drives NavAgent components through whole simulated frames and checks what reaches the game
 * object: position, facing, path state and registration with the navigation world. The usual order
 * is to build a room, spawn agents, step once so that they join the mesh, set a destination and
 * step on. The room comes first because destinations are resolved against its meshes. The last
 * tests cover the static Navigation queries, with a system present and without one, and the loss
 * of meshes when the scene changes.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "core/GameObject.h"
#include "navigation/NavAgent.h"
#include "navigation/Navigation.h"
#include "navigation/NavigationSystem.h"
#include "support/HeadlessWorld.h"
#include "NavFixtures.h"

using namespace engine;

namespace {

class NavAgentTest : public ::testing::Test {
protected:
    testing_support::HeadlessWorld headless;
    // Takes its runtime from headless, so headless must stay declared above it: members are built
    // in declaration order and destroyed in reverse.
    NavigationSystem nav{headless.runtime()};

    // The mask is assigned only after AddComponent, so tests step once after spawning before they
    // rely on the agent's area or its place on the mesh.
    NavAgent* Spawn(Vec3 at, int area, const char* name = "Agent") {
        GameObject* o = headless.Create(name);
        o->transform().SetPosition(at);
        auto* agent = o->AddComponent<NavAgent>();
        agent->areaMask = NavAreaMask(area);
        return agent;
    }

    // Steps until the agent is within `within` of target and at rest, or the time runs out. Returns
    // the greatest z the agent reached on the way.
    float WalkUntilArrived(NavAgent& agent, Vec3 target, float within, double seconds) {
        float maxZ = agent.transform().position().z;
        // Time is counted at 60 frames a second, so 30 seconds allows at most 1800 steps.
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
            headless.Step();
            maxZ = std::max(maxZ, agent.transform().position().z);
            const Vec3 p = agent.transform().position();
            // Height is dropped from the agent's position, so target must have y = 0. The speed
            // test keeps the loop from ending while the agent is still moving inside the radius.
            if (glm::distance(Vec3(p.x, 0.f, p.z), target) <= within && glm::length(agent.velocity()) < 0.05f) break;
        }
        return maxZ;
    }
};

TEST_F(NavAgentTest, WalksAroundTheWallAndStopsAtItsStoppingDistance) {
    ASSERT_TRUE(nav.world().Build(navtest::WallRoom()));
    NavAgent* agent = Spawn({5.f, 0.f, 5.f}, NavAreas::Medium);
    agent->stoppingDistance = 1.f;
    headless.Step();
    ASSERT_TRUE(agent->isOnNavMesh());
    const Vec3 target{15.f, 0.f, 5.f};
    ASSERT_TRUE(agent->SetDestination(target));
    EXPECT_TRUE(agent->hasPath());
    EXPECT_EQ(agent->pathStatus(), PathStatus::Complete);
    // The straight line is only 10 long. Each leg round the wall's end at z = 16 is about 12, so a
    // distance above 25 shows that the path takes the detour.
    EXPECT_GT(agent->remainingDistance(), 25.f);

    const float maxZ = WalkUntilArrived(*agent, target, 1.05f, 30.0);
    const Vec3 p = agent->transform().position();
    EXPECT_GT(maxZ, 16.f) << "went through the wall";
    EXPECT_LE(glm::distance(Vec3(p.x, 0.f, p.z), target), 1.05f);
    // The lower bound matters as much as the upper one: an agent that ignored its stopping
    // distance of 1 would end close to 0.
    EXPECT_GE(glm::distance(Vec3(p.x, 0.f, p.z), target), 0.7f) << "did not stop short";
    EXPECT_LT(glm::length(agent->velocity()), 0.05f);
    EXPECT_LE(agent->remainingDistance(), 1.05f);
    // Arriving does not clear the path.
    EXPECT_TRUE(agent->hasPath());
    // It stays put.
    headless.Step(60);
    EXPECT_LT(glm::distance(agent->transform().position(), p), 0.05f);
}

TEST_F(NavAgentTest, ReachesTheEndWithoutStoppingDistanceAndFacesItsWay) {
    ASSERT_TRUE(nav.world().Build(navtest::WallRoom()));
    NavAgent* agent = Spawn({2.f, 0.f, 2.f}, NavAreas::Small);
    headless.Step();
    const Vec3 target{2.f, 0.f, 8.f};
    ASSERT_TRUE(agent->SetDestination(target));
    // Heading is read during the walk, before the wait for arrival below.
    headless.Step(30);
    // Heading +z, and the object turned with it.
    EXPECT_GT(agent->facing().z, 0.9f);
    EXPECT_GT(agent->transform().forward().z, 0.9f);
    WalkUntilArrived(*agent, target, 0.1f, 10.0);
    EXPECT_LE(glm::distance(agent->transform().position(), target), 0.15f);
}

TEST_F(NavAgentTest, FlyerCrossesTheLowWallThatAWalkerGoesAround) {
    ASSERT_TRUE(nav.world().Build(navtest::LowWallRoom()));
    NavAgent* flyer = Spawn({5.f, 0.f, 10.f}, NavAreas::Fly, "Flyer");
    NavAgent* walker = Spawn({5.f, 0.f, 10.f}, NavAreas::Medium, "Walker");
    headless.Step();
    const Vec3 target{15.f, 0.f, 10.f};
    ASSERT_TRUE(flyer->SetDestination(target));
    ASSERT_TRUE(walker->SetDestination(target));

    float flyerDrift = 0.f, walkerDrift = 0.f;
    // Both agents share one world, so a fixed 20 seconds is run instead of waiting for either to
    // arrive, and each drift is the widest departure from the line z = 10.
    for (int frame = 0; frame < 60 * 20; ++frame) {
        headless.Step();
        flyerDrift = std::max(flyerDrift, std::fabs(flyer->transform().position().z - 10.f));
        walkerDrift = std::max(walkerDrift, std::fabs(walker->transform().position().z - 10.f));
    }
    EXPECT_LT(flyerDrift, 1.5f);
    // The wall covers z from 2 to 18, so a walker starting at z = 10 must leave the line by more
    // than 8 at either end.
    EXPECT_GT(walkerDrift, 8.f);
    EXPECT_LT(glm::distance(flyer->transform().position(), target), 0.3f);
    EXPECT_LT(glm::distance(walker->transform().position(), target), 0.3f);
}

TEST_F(NavAgentTest, UnreachableDestinationWalksToTheNearestPoint) {
    ASSERT_TRUE(nav.world().Build(navtest::WallRoom()));
    NavAgent* agent = Spawn({15.f, 0.f, 5.f}, NavAreas::Medium);
    headless.Step();
    // The target lies on the separate floor. The request still succeeds, but the path is only
    // partial.
    ASSERT_TRUE(agent->SetDestination({32.f, 0.f, 2.f}));
    EXPECT_EQ(agent->pathStatus(), PathStatus::Partial);
    EXPECT_TRUE(agent->hasPath());
    headless.Advance(6.0);
    // The main floor ends at x = 20 and the mesh stops short of that by the agent radius, so the
    // agent should rest between these bounds.
    EXPECT_GT(agent->transform().position().x, 18.5f);
    EXPECT_LT(agent->transform().position().x, 20.f);
}

TEST_F(NavAgentTest, StoppedOrPositionLeftToTheGame) {
    ASSERT_TRUE(nav.world().Build(navtest::WallRoom()));
    NavAgent* held = Spawn({2.f, 0.f, 2.f}, NavAreas::Small, "Held");
    NavAgent* ghost = Spawn({2.f, 0.f, 4.f}, NavAreas::Small, "Ghost");
    // The simulated agent still moves, but its object's transform is left alone. nextPosition
    // shows where the simulation has got to.
    ghost->updatePosition = false;
    headless.Step();
    // Stopping comes before the destination is set, to show that a stopped agent still gets a path
    // and follows it once released.
    held->SetStopped(true);
    ASSERT_TRUE(held->SetDestination({2.f, 0.f, 12.f}));
    ASSERT_TRUE(ghost->SetDestination({6.f, 0.f, 4.f}));
    headless.Step(60);
    EXPECT_LT(glm::distance(held->transform().position(), Vec3(2.f, 0.f, 2.f)), 0.05f);
    EXPECT_TRUE(held->hasPath());
    EXPECT_LT(glm::distance(ghost->transform().position(), Vec3(2.f, 0.f, 4.f)), 1e-4f);
    EXPECT_GT(ghost->nextPosition().x, 3.f);
    held->SetStopped(false);
    headless.Step(60);
    EXPECT_GT(held->transform().position().z, 4.f);
}

TEST_F(NavAgentTest, DisablingLeavesTheWorldAndEnablingRejoinsWhereTheObjectIs) {
    ASSERT_TRUE(nav.world().Build(navtest::WallRoom()));
    NavAgent* agent = Spawn({5.f, 0.f, 5.f}, NavAreas::Medium);
    headless.Step();
    EXPECT_EQ(nav.world().AgentCount(), 1);
    const AgentId first = agent->agentId();
    // Deactivation takes the agent out of the world at once, without a step, and its old id
    // becomes invalid.
    agent->gameObject().SetActive(false);
    EXPECT_EQ(nav.world().AgentCount(), 0);
    EXPECT_FALSE(nav.world().IsValid(first));
    // Moved while inactive: the agent must rejoin at the object's new x of 15, not where it left
    // at x = 5.
    agent->transform().SetPosition({15.f, 0.f, 15.f});
    agent->gameObject().SetActive(true);
    EXPECT_EQ(nav.world().AgentCount(), 1);
    EXPECT_NEAR(agent->nextPosition().x, 15.f, 0.05f);
    Runtime::Destroy(&agent->gameObject());
    // One frame is run after Destroy before the counts are read.
    headless.Step();
    EXPECT_EQ(nav.world().AgentCount(), 0);
    EXPECT_EQ(nav.agentComponentCount(), 0u);
}

TEST_F(NavAgentTest, ChangingTheMaskMovesTheAgentToThatArea) {
    ASSERT_TRUE(nav.world().Build(navtest::LowWallRoom()));
    NavAgent* agent = Spawn({5.f, 0.f, 10.f}, NavAreas::Medium);
    headless.Step();
    ASSERT_TRUE(agent->SetDestination({15.f, 0.f, 10.f}));
    // Medium is no longer in the mask, so the agent cannot stay where it is. Of the two areas
    // offered it takes Fly, and its destination must survive the move.
    agent->areaMask = NavAreaMask(NavAreas::Fly) | NavAreaMask(NavAreas::Large);
    headless.Step();
    EXPECT_EQ(agent->areaIndex(), NavAreas::Fly);
    EXPECT_TRUE(agent->hasPath());
    EXPECT_NEAR(agent->remainingDistance(), 10.f, 0.5f); // straight over the wall now
}

TEST_F(NavAgentTest, FacadeQueriesTheCurrentRuntimesWorld) {
    ASSERT_TRUE(nav.world().Build(navtest::WallRoom()));
    EXPECT_EQ(Navigation::World(), &nav.world());
    // FLY has index 2, so its bit is 1 << 2 = 4. The mask 2u used below is MEDIUM, index 1.
    EXPECT_EQ(Navigation::AreaMask("FLY"), 4u);
    EXPECT_TRUE(Navigation::SamplePosition({5.f, 0.5f, 5.f}, 1.f, Navigation::AreaMask("SMALL")));
    NavPath path;
    EXPECT_EQ(Navigation::CalculatePath({5.f, 0.f, 5.f}, {15.f, 0.f, 5.f}, 2u, path), PathStatus::Complete);
    const Vec3 end{5.f, 0.f, 9.f};
    // An unblocked ray returns the requested end itself, so exact equality holds.
    EXPECT_EQ(Navigation::Raycast({5.f, 0.f, 5.f}, end, 2u).position, end);
}

TEST_F(NavAgentTest, SceneUnloadDropsTheMeshes) {
    headless.runtime().SetScenes({{0, "World", ""}, {1, "Other", ""}});
    // A scene is loaded before the build, so that loading the second one unloads the scene the
    // meshes were built in.
    ASSERT_TRUE(headless.runtime().LoadScene(0));
    ASSERT_TRUE(nav.world().Build(navtest::WallRoom()));
    ASSERT_TRUE(headless.runtime().LoadScene(1));
    EXPECT_FALSE(nav.world().HasMesh(NavAreas::Medium));
}

TEST(NavigationFacade, FailsCleanlyWithoutASystem) {
    // A plain TEST rather than the fixture, because the fixture would create a NavigationSystem.
    // Without one, each query returns its failure value, and the ray counts as blocked at its own
    // start.
    testing_support::HeadlessWorld headless;
    EXPECT_EQ(Navigation::World(), nullptr);
    EXPECT_FALSE(Navigation::SamplePosition({}, 1.f, 1u));
    NavPath path;
    EXPECT_EQ(Navigation::CalculatePath({}, {1.f, 0.f, 0.f}, 1u, path), PathStatus::Invalid);
    const NavRaycastResult r = Navigation::Raycast({1.f, 2.f, 3.f}, {4.f, 0.f, 0.f}, 1u);
    EXPECT_TRUE(r.blocked);
    EXPECT_EQ(r.position, Vec3(1.f, 2.f, 3.f));
}

} // namespace
