/*
 * Checks planes built from three points or from a normal and a point: side tests, distances,
 * projection and ray hits.
 */
#include <gtest/gtest.h>

#include "math/Plane.h"
#include "MathTestUtil.h"

namespace engine {
namespace {

TEST(Plane, ThreePointsForwardThenRightFaceUp) {
    // Forward x right = (0, 0, 1) x (1, 0, 0) = (0, 1, 0). Swapping the last two points would turn
    // the normal down.
    const Plane ground(Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, 0, 0));
    EXPECT_TRUE(test::VecNear(ground.Normal(), Vec3(0, 1, 0)));
    EXPECT_TRUE(ground.GetSide(Vec3(0, 1, 0)));
}

TEST(Plane, SideIsStrictAndFollowsTheNormal) {
    const Plane floor(Vec3(0, 2, 0), Vec3(0, 1, 0)); // unnormalised normal, through y = 1
    EXPECT_TRUE(floor.GetSide(Vec3(5, 1.5f, -3)));
    EXPECT_FALSE(floor.GetSide(Vec3(0, 0.5f, 0)));
    EXPECT_FALSE(floor.GetSide(Vec3(7, 1, 7))); // on the plane: neither side
    // 4 - 1 = 3; keeping the normal's length of 2 would double it.
    EXPECT_FLOAT_EQ(floor.GetDistanceToPoint(Vec3(0, 4, 0)), 3.0f);
    EXPECT_TRUE(test::VecNear(floor.ClosestPointOnPlane(Vec3(2, 9, 3)), Vec3(2, 1, 3)));
    EXPECT_FALSE(floor.Flipped().GetSide(Vec3(0, 2, 0)));
}

TEST(Plane, RaycastReportsTheDistanceOnlyInFront) {
    const Plane wall(Vec3(1, 0, 0), Vec3(4, 0, 0));
    float enter = 0;
    EXPECT_TRUE(wall.Raycast(Vec3(0), Vec3(2, 0, 0), enter));
    // The direction has length 2, yet the distance is 4 and not 2, so it is measured in world
    // units.
    EXPECT_FLOAT_EQ(enter, 4.0f);
    EXPECT_FALSE(wall.Raycast(Vec3(0), Vec3(-1, 0, 0), enter));
    // A plane behind the ray returns false but still writes the signed distance, so enter alone
    // does not tell a hit.
    EXPECT_FLOAT_EQ(enter, -4.0f);
    EXPECT_FALSE(wall.Raycast(Vec3(0), Vec3(0, 0, 1), enter)); // parallel
    EXPECT_EQ(enter, 0.0f);
}

} // namespace
} // namespace engine
