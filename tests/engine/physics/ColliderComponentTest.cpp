/*
 * Checks that collider components and the physics world agree, by changing game objects and then
 * asking the static Physics queries what they see. Moves, enabling, activation and destruction
 * must show in the very next query, while edits to shape fields, the layer or the trigger flag are
 * followed by Physics::SyncColliders or a world step before they are checked. The fixture keeps
 * one physics system alive for a whole test; the last test builds its own so that it can begin and
 * end it midway. Many expected distances come from a ray cast down from y = 10 onto a default unit
 * box, whose top is at 0.5.
 */
#include <array>

#include <gtest/gtest.h>

#include "core/GameObject.h"
#include "core/Runtime.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/MeshCollider.h"
#include "physics/Physics.h"
#include "physics/SphereCollider.h"
#include "PhysicsTestWorld.h"

using namespace engine;

namespace {

constexpr Vec3 kDown{0, -1, 0};

struct ColliderComponents : ::testing::Test {
    physics_test::PhysicsTestWorld w;
    GameObject* Make(Vec3 at) {
        GameObject* o = w.world.Create("Box");
        o->transform().SetPosition(at);
        return o;
    }
};

} // namespace

TEST_F(ColliderComponents, QueriesSeeAMovedObjectAtOnce) {
    GameObject* o = Make({0, 0, 0});
    auto* box = o->AddComponent<BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, kDown, hit));
    EXPECT_EQ(hit.collider, box);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);

    // No sync or step stands between the move and the queries, so the move alone must both clear
    // the old place and fill the new one.
    o->transform().SetPosition({3, 0, 0});
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, kDown));
    ASSERT_TRUE(Physics::Raycast({3, 10, 0}, kDown, hit));
    EXPECT_EQ(hit.collider, box);

    // A child follows its parent, scale and shape fields included.
    GameObject* child = w.world.Create("Child", o);
    // Under the parent at x = 3 with scale 2, local z = 5 becomes world (3, 0, 10). The default
    // radius 0.5 doubles to 1, so the ray from y = 10 travels 9.
    child->transform().SetLocalPosition({0, 0, 5});
    auto* sphere = child->AddComponent<SphereCollider>();
    o->transform().SetLocalScale(Vec3(2));
    ASSERT_TRUE(Physics::Raycast({3, 10, 10}, kDown, hit));
    EXPECT_EQ(hit.collider, sphere);
    EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
    // So does a child whose grandparent moves, and one reparented without keeping its pose.
    GameObject* grandchild = w.world.Create("Grandchild", child);
    // With the parent's scale back at 1, the child sits at z = 5 and this box at z = 10, right
    // where the sphere was. The ray must therefore report the box and not a stale sphere.
    grandchild->transform().SetLocalPosition({0, 0, 5});
    auto* far = grandchild->AddComponent<BoxCollider>();
    o->transform().SetLocalScale(Vec3(1));
    ASSERT_TRUE(Physics::Raycast({3, 10, 10}, kDown, hit));
    EXPECT_EQ(hit.collider, far);
    // Passing false keeps the local position (0, 0, 5), which without a parent is also the world
    // position.
    grandchild->SetParent(nullptr, false);
    ASSERT_TRUE(Physics::Raycast({0, 10, 5}, kDown, hit));
    EXPECT_EQ(hit.collider, far);
    Runtime::Destroy(grandchild);
    o->transform().SetLocalScale(Vec3(2));
    // A shape edit with no move after it shows from the next sync.
    sphere->radius = 1.0f;
    // The radius is now 1 and the parent's scale 2, so the sphere's top is at y = 2 and the
    // distance 8.
    Physics::SyncColliders();
    ASSERT_TRUE(Physics::Raycast({3, 10, 10}, kDown, hit));
    EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);
}

TEST_F(ColliderComponents, LeaveOnDisableDeactivateAndDestroyAndComeBack) {
    GameObject* o = Make({0, 0, 0});
    auto* box = o->AddComponent<BoxCollider>();
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, kDown));

    box->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, kDown));
    EXPECT_FALSE(box->inWorld());
    box->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast({0, 10, 0}, kDown));

    o->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, kDown));
    // Moved while inactive: on activation the collider must come back at x = 4, not at the pose it
    // had when it left.
    o->transform().SetPosition({4, 0, 0});
    o->SetActive(true);
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, kDown));
    EXPECT_TRUE(Physics::Raycast({4, 10, 0}, kDown));

    Runtime::Destroy(o);
    EXPECT_FALSE(Physics::Raycast({4, 10, 0}, kDown));
    // The query above must miss before any step; the collider counts are compared only after one.
    w.world.Step();
    EXPECT_EQ(w.physics.colliderCount(), 0);
    EXPECT_EQ(w.physics.world().ColliderCount(), 0);
}

TEST_F(ColliderComponents, LayerAndTriggerFlagAreReadFromTheComponent) {
    GameObject* o = Make({0, 0, 0});
    auto* capsule = o->AddComponent<CapsuleCollider>();
    // The layer names are shared by the whole process, so they are put back as soon as the mask is
    // built. The mask is a plain bit and stays valid after that.
    const auto savedNames = LayerNames::All();
    auto names = savedNames;
    names[8] = "World";
    LayerNames::Set(names);
    const LayerMask world = Physics::GetMask({"World"});
    LayerNames::Set(savedNames);
    EXPECT_EQ(world, 1u << 8);
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, kDown, 100, world));
    o->SetLayer(8);
    Physics::SyncColliders();
    EXPECT_TRUE(Physics::Raycast({0, 10, 0}, kDown, 100, world));
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, kDown, 100, LayerBit(0))) << "nor on its old layer";
    std::array<Collider*, 2> found;
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.5f, found, world), 1);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.5f, found, LayerBit(0)), 0);
    capsule->isTrigger = true;
    w.world.Step(); // a physics step reads the fields
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, kDown, 100, world, QueryTriggers::Ignore));
    EXPECT_TRUE(Physics::Raycast({0, 10, 0}, kDown, 100, world, QueryTriggers::Collide));
}

TEST_F(ColliderComponents, FacadeBuffersReturnComponents) {
    // The boxes stand at z = 5, 10 and 15. The ray meets all three but the buffer has room for
    // two, so the nearest two are expected, in order of distance.
    std::array<BoxCollider*, 3> boxes;
    for (int i = 0; i < 3; ++i) boxes[size_t(i)] = Make({0, 0, float(5 * (i + 1))})->AddComponent<BoxCollider>();
    std::array<RaycastHit, 2> hits;
    ASSERT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, hits), 2);
    EXPECT_EQ(hits[0].collider, boxes[0]);
    EXPECT_EQ(hits[1].collider, boxes[1]);
    std::array<Collider*, 8> found;
    ASSERT_EQ(Physics::OverlapSphere({0, 0, 10}, 1.0f, found), 1);
    EXPECT_EQ(found[0], boxes[1]);
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, boxes[0]);
    // Starts at z = 12, between the second and third box, and runs backwards, so the second box is
    // met first, at its face at z = 10.5.
    ASSERT_TRUE(Physics::Linecast({0, 0, 12}, {0, 0, 0}, hit));
    EXPECT_EQ(hit.collider, boxes[1]);
}

TEST_F(ColliderComponents, MeshJoinsOnceItHasTrianglesAndBadShapesAreReported) {
    GameObject* floor = Make({0, 0, 0});
    auto* mesh = floor->AddComponent<MeshCollider>();
    EXPECT_FALSE(mesh->inWorld());
    // Two triangles form a 10 by 10 floor, wound so that their right-hand normals point up,
    // towards the ray that starts at y = 1.
    mesh->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, kDown, hit));
    EXPECT_EQ(hit.collider, mesh);

    // The error is announced before the sync that provokes it.
    w.world.ExpectError("BoxCollider on 'Box'");
    GameObject* o = Make({20, 0, 0});
    auto* box = o->AddComponent<BoxCollider>();
    // A negative size is refused and the collider stays at unit size, hence the distance 9.5
    // below. The later height of 3 puts the top at 1.5 and gives 8.5.
    box->size = {1, -1, 1};
    Physics::SyncColliders();
    ASSERT_TRUE(Physics::Raycast({20, 10, 0}, kDown, hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    EXPECT_TRUE(w.world.SawLine("keeps its last shape"));
    box->size = {1, 3, 1};
    Physics::SyncColliders();
    ASSERT_TRUE(Physics::Raycast({20, 10, 0}, kDown, hit));
    EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
}

// Uses no fixture, because the collider has to exist before the physics system does. The inner
// block ends the system's life while the collider lives on, which must take the collider out of
// the world and turn later queries into a reported miss.
TEST(ColliderComponentsLate, SystemCreatedLaterTakesInEnabledColliders) {
    testing_support::HeadlessWorld world(0.02f);
    GameObject* o = world.Create("Box");
    auto* box = o->AddComponent<BoxCollider>();
    {
        PhysicsSystem physics(world.runtime());
        EXPECT_TRUE(box->inWorld());
        EXPECT_TRUE(Physics::Raycast({0, 10, 0}, kDown));
    }
    EXPECT_FALSE(box->inWorld());
    world.ExpectError("without a physics system");
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, kDown));
}
