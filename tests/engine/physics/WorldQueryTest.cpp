/*
 * Checks rays, lines, swept spheres, sphere overlaps and trigger contacts in a PhysicsWorld
 * against distances worked out by hand. Many of the tests build a Lane, whose boxes lie along +z
 * so that a distance is one subtraction; the others create colliders of their own. Queries see
 * colliders straight after Create or SetPose, while trigger contacts are read after a Step. The
 * buffered queries fill memory the caller owns and return how many entries they wrote.
 */
#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "physics/PhysicsWorld.h"

using namespace engine;

namespace {

constexpr Vec3 kForward{0, 0, 1};

// size is the full edge length, not a half extent: a unit box at z = 5 spans 4.5 to 5.5, and the
// expected distances below rest on that.
ColliderId AddBox(PhysicsWorld& w, Vec3 at, Vec3 size = Vec3(1), int layer = 0, bool trigger = false) {
    ColliderDesc d;
    d.shape = ColliderShape::Box(Vec3(0), size);
    d.position = at;
    d.layer = layer;
    d.isTrigger = trigger;
    return w.Create(d);
}

// Three unit boxes down +z at 5, 10 and 15 on layers 0, 1 and 2, the middle one a trigger.
struct Lane {
    // Must stay the first member: members are initialised in declaration order, and the boxes
    // below are created in this world. Their order also sets the slot order that the overlap test
    // expects.
    PhysicsWorld world;
    ColliderId near = AddBox(world, {0, 0, 5}, Vec3(1), 0);
    ColliderId middle = AddBox(world, {0, 0, 10}, Vec3(1), 1, true);
    ColliderId far = AddBox(world, {0, 0, 15}, Vec3(1), 2);
};

} // namespace

TEST(WorldQuery, RaycastAllOrdersByDistanceAndKeepsTheNearestThatFit) {
    Lane lane;
    std::array<RayHit, 4> hits;
    // The direction has length 3, yet distances must come back in world units: the first face is
    // at 5 - 0.5 = 4.5, not 1.5.
    ASSERT_EQ(lane.world.RaycastAll({0, 0, 0}, kForward * 3.0f, 100, kAllLayers, QueryTriggers::Collide, hits), 3);
    EXPECT_EQ(hits[0].collider, lane.near);
    EXPECT_EQ(hits[1].collider, lane.middle);
    EXPECT_EQ(hits[2].collider, lane.far);
    EXPECT_NEAR(hits[0].distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hits[1].distance, 9.5f, 1e-3f);
    EXPECT_NEAR(hits[2].distance, 14.5f, 1e-3f);
    EXPECT_NEAR(hits[0].point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hits[0].normal.z, -1.0f, 1e-3f);

    std::array<RayHit, 2> two;
    ASSERT_EQ(lane.world.RaycastAll({0, 0, 0}, kForward, 100, kAllLayers, QueryTriggers::Collide, two), 2);
    EXPECT_EQ(two[0].collider, lane.near);
    EXPECT_EQ(two[1].collider, lane.middle);

    // Cast from beyond the far box back toward the origin: the buffer keeps the nearest to the caster.
    ASSERT_EQ(lane.world.RaycastAll({0, 0, 20}, -kForward, 100, kAllLayers, QueryTriggers::Collide, two), 2);
    EXPECT_EQ(two[0].collider, lane.far);
    EXPECT_EQ(two[1].collider, lane.middle);
    EXPECT_EQ(lane.world.RaycastAll({0, 0, 0}, kForward, 100, kAllLayers, QueryTriggers::Collide, {}), 0);
}

TEST(WorldQuery, MasksTriggersAndRangeFilterHits) {
    Lane lane;
    struct Case {
        const char* name;
        LayerMask mask;
        QueryTriggers triggers;
        float range;
        int count;
        ColliderId first;
    };
    // The first face lies at 4.5, so range 4.4 finds nothing and 5.0 takes in the near box alone.
    // Mask and trigger setting must both pass: layer 1 holds just the trigger, so ignoring
    // triggers leaves nothing to hit.
    const Case cases[] = {
        {"all", kAllLayers, QueryTriggers::Collide, 100, 3, lane.near},
        {"triggers ignored", kAllLayers, QueryTriggers::Ignore, 100, 2, lane.near},
        {"layers 1 and 2", LayerBit(1) | LayerBit(2), QueryTriggers::Collide, 100, 2, lane.middle},
        {"layer 2 only", LayerBit(2), QueryTriggers::Collide, 100, 1, lane.far},
        {"trigger layer, triggers ignored", LayerBit(1), QueryTriggers::Ignore, 100, 0, {}},
        {"empty mask", 0, QueryTriggers::Collide, 100, 0, {}},
        {"short of the first", kAllLayers, QueryTriggers::Collide, 4.4f, 0, {}},
        {"reaches the first only", kAllLayers, QueryTriggers::Collide, 5.0f, 1, lane.near},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<RayHit, 4> hits;
        EXPECT_EQ(lane.world.RaycastAll({0, 0, 0}, kForward, c.range, c.mask, c.triggers, hits), c.count);
        RayHit nearest;
        // The single-hit query must agree with the buffered one under the same filters, on whether
        // there is a hit and on which collider comes first.
        EXPECT_EQ(lane.world.Raycast({0, 0, 0}, kForward, c.range, c.mask, c.triggers, &nearest), c.count > 0);
        if (c.count > 0) {
            EXPECT_EQ(nearest.collider, c.first);
        }
    }
}

TEST(WorldQuery, RaysIgnoreTheSolidTheyStartInAndBadInput) {
    Lane lane;
    RayHit hit;
    // The ray starts at the near box's centre and leaves it without counting it; the middle box is
    // an ignored trigger, so the far box is the first hit.
    ASSERT_TRUE(lane.world.Raycast({0, 0, 5}, kForward, 100, kAllLayers, QueryTriggers::Ignore, &hit));
    EXPECT_EQ(hit.collider, lane.far);
    // A zero or NaN direction cannot be normalised; the query reports a miss rather than a hit at
    // a NaN distance.
    EXPECT_FALSE(lane.world.Raycast({0, 0, 0}, Vec3(0), 100, kAllLayers, QueryTriggers::Collide, &hit));
    EXPECT_FALSE(lane.world.Raycast({0, 0, 0}, Vec3(0, 0, NAN), 100, kAllLayers, QueryTriggers::Collide, &hit));
}

TEST(WorldQuery, LinecastStopsAtItsEnd) {
    Lane lane;
    RayHit hit;
    // The segment's length is the range: 4.4 ends 0.1 short of the face at 4.5.
    EXPECT_FALSE(lane.world.Linecast({0, 0, 0}, {0, 0, 4.4f}, kAllLayers, QueryTriggers::Collide, &hit));
    ASSERT_TRUE(lane.world.Linecast({0, 0, 0}, {0, 0, 12}, kAllLayers, QueryTriggers::Collide, &hit));
    EXPECT_EQ(hit.collider, lane.near);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_FALSE(lane.world.Linecast({0, 0, 0}, {0, 0, 0}, kAllLayers, QueryTriggers::Collide, &hit));
}

TEST(WorldQuery, SphereCastTouchesEarlierAndReportsStartingOverlapsAtZero) {
    Lane lane;
    RayHit hit;
    ASSERT_TRUE(lane.world.SphereCast({0, 0, 0}, 0.5f, kForward, 100, kAllLayers, QueryTriggers::Collide, &hit));
    EXPECT_EQ(hit.collider, lane.near);
    // distance is how far the sphere's centre travels, 4.5 - 0.5 = 4.0, whereas point lies on the
    // box's face at 4.5.
    EXPECT_NEAR(hit.distance, 4.0f, 2e-2f);
    EXPECT_NEAR(hit.point.z, 4.5f, 2e-2f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-2f);
    // Passing beside the box within the radius still hits it.
    ASSERT_TRUE(lane.world.SphereCast({0.9f, 0, 0}, 0.5f, kForward, 100, kAllLayers, QueryTriggers::Collide, &hit));
    EXPECT_EQ(hit.collider, lane.near);
    // Half the box plus the radius is 0.5 + 0.5 = 1.0, so a path 0.9 to the side touches and one
    // at 1.1 passes by.
    EXPECT_FALSE(lane.world.SphereCast({1.1f, 0, 0}, 0.5f, kForward, 100, kAllLayers, QueryTriggers::Collide, &hit));

    // The sphere reaches from 3.7 to 4.7 and so already overlaps the face at 4.5. Unlike a ray
    // starting inside a solid, this counts as a hit, at exactly zero and with the normal set
    // against the cast direction.
    ASSERT_TRUE(lane.world.SphereCast({0, 0, 4.2f}, 0.5f, kForward, 100, kAllLayers, QueryTriggers::Collide, &hit));
    EXPECT_EQ(hit.collider, lane.near);
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(hit.normal, -kForward);

    std::array<RayHit, 2> hits;
    ASSERT_EQ(lane.world.SphereCastAll({0, 0, 4.2f}, 0.5f, kForward, 100, kAllLayers, QueryTriggers::Ignore, hits), 2);
    EXPECT_EQ(hits[0].collider, lane.near);
    EXPECT_EQ(hits[1].collider, lane.far);
    EXPECT_NEAR(hits[1].distance, 14.5f - 0.5f - 4.2f, 2e-2f);
}

TEST(WorldQuery, OverlapSphereFiltersAndFillsInSlotOrder) {
    Lane lane;
    std::array<ColliderId, 4> found;
    // The outer boxes' closest faces are at 5.5 and 14.5, both 4.5 from the centre: radius 5.6
    // reaches all three boxes and 4.4 the middle one alone.
    EXPECT_EQ(lane.world.OverlapSphere({0, 0, 10}, 5.6f, kAllLayers, QueryTriggers::Collide, found), 3);
    EXPECT_EQ(found[0], lane.near);
    EXPECT_EQ(found[2], lane.far);
    EXPECT_EQ(lane.world.OverlapSphere({0, 0, 10}, 5.6f, kAllLayers, QueryTriggers::Ignore, found), 2);
    EXPECT_EQ(lane.world.OverlapSphere({0, 0, 10}, 5.6f, LayerBit(2), QueryTriggers::Collide, found), 1);
    EXPECT_EQ(lane.world.OverlapSphere({0, 0, 10}, 4.4f, kAllLayers, QueryTriggers::Collide, found), 1);
    // With one slot the near box is kept, though the sphere's centre lies inside the middle one:
    // overlaps are not sorted by distance as ray hits are.
    EXPECT_EQ(lane.world.OverlapSphere({0, 0, 10}, 5.6f, kAllLayers, QueryTriggers::Collide,
                                       std::span<ColliderId>(found.data(), 1)),
              1);
    EXPECT_EQ(found[0], lane.near);
    // A sphere near a box's corner but outside it does not touch it (the boxes are not their bounds).
    EXPECT_EQ(lane.world.OverlapSphere({0.9f, 0.9f, 5.9f}, 0.5f, kAllLayers, QueryTriggers::Collide, found), 0);
}

TEST(WorldQuery, ShapesFollowPoseScaleAndCentre) {
    PhysicsWorld world;
    ColliderDesc d;
    d.shape = ColliderShape::Sphere({0, 1, 0}, 0.5f);
    const ColliderId sphere = world.Create(d);
    // Height 3 includes the round ends, so the capsule tops out at 1.5 and a ray from y = 10
    // travels 8.5; adding the ends on would give 8.0.
    d.shape = ColliderShape::Capsule(Vec3(0), 0.5f, 3.0f);
    d.position = {5, 0, 0};
    const ColliderId capsule = world.Create(d);
    RayHit hit;
    ASSERT_TRUE(world.Raycast({0, 10, 0}, {0, -1, 0}, 100, kAllLayers, QueryTriggers::Collide, &hit));
    EXPECT_EQ(hit.collider, sphere);
    EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
    ASSERT_TRUE(world.Raycast({5, 10, 0}, {0, -1, 0}, 100, kAllLayers, QueryTriggers::Collide, &hit));
    EXPECT_EQ(hit.collider, capsule);
    EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);

    // Scale 2 doubles the centre offset and the radius; a quarter turn about z lays the capsule flat.
    ASSERT_TRUE(world.SetPose(sphere, {0, 0, 0}, glm::identity<Quat>(), Vec3(2)));
    ASSERT_TRUE(world.Raycast({0, 10, 0}, {0, -1, 0}, 100, kAllLayers, QueryTriggers::Collide, &hit));
    EXPECT_NEAR(hit.distance, 7.0f, 1e-3f);
    ASSERT_TRUE(world.SetPose(capsule, {5, 0, 0}, glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1)), Vec3(1)));
    ASSERT_TRUE(world.Raycast({8, 0, 0}, {-1, 0, 0}, 100, kAllLayers, QueryTriggers::Collide, &hit));
    EXPECT_EQ(hit.collider, capsule);
    // Lying along x, the capsule reaches from 3.5 to 6.5, so a ray from x = 8 meets its end after
    // 1.5; upright it would take 2.5.
    EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
    EXPECT_FALSE(world.SetPose(capsule, {NAN, 0, 0}, glm::identity<Quat>(), Vec3(1)));
}

TEST(WorldQuery, TriangleMeshesAreHitFromBothSides) {
    PhysicsWorld world;
    ColliderDesc d;
    // Two triangles share the edge from corner 0 to corner 2. Their winding makes the geometric
    // normal +y, as the cross product of (10, 0, 10) and (10, 0, 0) is (0, 100, 0), so the hit
    // from below shows the reported normal being turned toward the ray.
    d.shape = ColliderShape::TriangleMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
    const ColliderId floor = world.Create(d);
    ASSERT_FALSE(floor.IsEmpty());
    RayHit hit;
    ASSERT_TRUE(world.Raycast({1, 3, 1}, {0, -1, 0}, 100, kAllLayers, QueryTriggers::Collide, &hit));
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    ASSERT_TRUE(world.Raycast({1, -2, 1}, {0, 1, 0}, 100, kAllLayers, QueryTriggers::Collide, &hit));
    EXPECT_NEAR(hit.distance, 2.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, -1.0f, 1e-3f);
    std::array<RayHit, 4> hits;
    // x equals z here, so the ray meets the edge both triangles share; the collider still yields
    // one hit, not one per triangle.
    EXPECT_EQ(world.RaycastAll({0.5f, 3, 0.5f}, {0, -1, 0}, 100, kAllLayers, QueryTriggers::Collide, hits), 1);
    std::array<ColliderId, 2> found;
    EXPECT_EQ(world.OverlapSphere({0, 0.3f, 0}, 0.5f, kAllLayers, QueryTriggers::Collide, found), 1);
    EXPECT_EQ(world.OverlapSphere({0, 0.6f, 0}, 0.5f, kAllLayers, QueryTriggers::Collide, found), 0);
}

TEST(WorldQuery, RefusesBadCollidersAndStaleHandles) {
    PhysicsWorld world;
    ColliderDesc d;
    d.shape = ColliderShape::Box(Vec3(0), {1, -1, 1});
    EXPECT_TRUE(world.Create(d).IsEmpty());
    // Index 1 points past the single vertex, so the mesh is refused at creation, before a query
    // could read it.
    d.shape = ColliderShape::TriangleMesh({{0, 0, 0}}, {0, 0, 1});
    EXPECT_TRUE(world.Create(d).IsEmpty());
    d.shape = ColliderShape::Box(Vec3(0), Vec3(1));
    d.layer = 32;
    EXPECT_TRUE(world.Create(d).IsEmpty());
    d.layer = 0;
    const ColliderId first = world.Create(d);
    world.Destroy(first);
    const ColliderId reused = world.Create(d);
    // The slot is reused, so the index alone cannot tell the two handles apart; the old one must
    // still be seen as stale, or disabling it would switch off the new collider.
    EXPECT_EQ(reused.index, first.index);
    EXPECT_FALSE(world.IsValid(first));
    EXPECT_FALSE(world.SetEnabled(first, false));
    EXPECT_TRUE(world.IsEnabled(reused));
    EXPECT_EQ(world.ColliderCount(), 1);
}

// Triggers and overlaps decide touching exactly for spheres, capsules and boxes: each case sits just
// inside and just outside touching distance (2 hundredths either way), rotations included.
TEST(WorldQuery, PrimitivePairsTouchWithinAHairAndNoFurther) {
    const Quat turnY = glm::angleAxis(glm::radians(45.0f), Vec3(0, 1, 0));
    const Quat turnZ = glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1));
    const float diag = 0.5f * std::sqrt(2.0f); // a unit box's corner turned 45° about y
    struct Case {
        const char* name;
        ColliderShape a, b;
        Quat rotationB;
        Vec3 inside, outside; // positions of b, a at the origin unturned
    };
    // Touching distance is the sum of both shapes' reach along the gap: two spheres 0.5 + 0.5 =
    // 1.0, a capsule over a box 0.5 + 0.25 = 0.75, a corner turned 45° about 0.707 plus the other
    // shape's reach. A capsule's last argument picks its long axis, 0 for x and 2 for z.
    const Case cases[] = {
        {"sphere-sphere", ColliderShape::Sphere(Vec3(0), 0.5f), ColliderShape::Sphere(Vec3(0), 0.5f), Quat(1, 0, 0, 0),
         {0.98f, 0, 0}, {1.02f, 0, 0}},
        {"sphere to a turned box's corner", ColliderShape::Sphere(Vec3(0), 0.5f), ColliderShape::Box(Vec3(0), Vec3(1)),
         turnY, {diag + 0.48f, 0, 0}, {diag + 0.52f, 0, 0}},
        {"capsule lying over a box", ColliderShape::Box(Vec3(0), Vec3(1)), ColliderShape::Capsule(Vec3(0), 0.25f, 2.0f, 0),
         Quat(1, 0, 0, 0), {0.3f, 0.73f, 0}, {0.3f, 0.77f, 0}},
        {"capsule beside a turned box's corner", ColliderShape::Capsule(Vec3(0), 0.2f, 3.0f),
         ColliderShape::Box(Vec3(0), Vec3(1)), turnY, {diag + 0.18f, 0.9f, 0}, {diag + 0.22f, 0.9f, 0}},
        {"crossed capsules", ColliderShape::Capsule(Vec3(0), 0.25f, 2.0f, 0), ColliderShape::Capsule(Vec3(0), 0.25f, 2.0f, 2),
         Quat(1, 0, 0, 0), {0.2f, 0.48f, 0.3f}, {0.2f, 0.52f, 0.3f}},
        {"capsule end to sphere", ColliderShape::Capsule(Vec3(0), 0.25f, 2.0f, 1), ColliderShape::Sphere(Vec3(0), 0.25f),
         turnZ, {0, 1.23f, 0}, {0, 1.27f, 0}},
        {"box to a turned box's corner", ColliderShape::Box(Vec3(0), Vec3(1)), ColliderShape::Box(Vec3(0), Vec3(1)), turnY,
         {0.5f + diag - 0.02f, 0.2f, 0.1f}, {0.5f + diag + 0.02f, 0.2f, 0.1f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool expectTouch : {true, false}) {
            // A fresh world for each position keeps the other position's contact out of the event
            // list.
            PhysicsWorld w;
            ColliderDesc a;
            a.shape = c.a;
            a.isTrigger = true;
            const ColliderId ia = w.Create(a);
            ColliderDesc b;
            b.shape = c.b;
            b.rotation = c.rotationB;
            b.position = expectTouch ? c.inside : c.outside;
            const ColliderId ib = w.Create(b);
            ASSERT_FALSE(ia.IsEmpty());
            ASSERT_FALSE(ib.IsEmpty());
            // Contacts are gathered during Step, and a touching pair gives one event, not one per
            // collider.
            w.Step();
            EXPECT_EQ(w.TriggerEvents().size(), expectTouch ? 1u : 0u) << (expectTouch ? "inside" : "outside");
        }
    }
}
