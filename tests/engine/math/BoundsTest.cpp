/*
 * Checks a box built from its centre and its full size, not its half size: containment, closest
 * point, squared distance, growth and overlap.
 */
#include <gtest/gtest.h>

#include "math/Bounds.h"
#include "MathTestUtil.h"

namespace engine {
namespace {

using test::VecNear;

TEST(Bounds, ContainsCountsTheFacesAsInside) {
    const Bounds box(Vec3(1, 0, 0), Vec3(2, 2, 2));
    struct Case {
        Vec3 point;
        bool inside;
    };
    // The box spans x 0 to 2 and y and z -1 to 1. The second and third points are opposite
    // corners; the last two lie 0.01 outside a single face.
    const Case cases[] = {{{1, 0, 0}, true},  {{2, 1, 1}, true},     {{0, -1, -1}, true},
                          {{2.01f, 0, 0}, false}, {{1, 0, -1.01f}, false}};
    for (const Case& c : cases) EXPECT_EQ(box.Contains(c.point), c.inside) << test::Show(c.point);
}

TEST(Bounds, ClosestPointClampsOnEveryAxis) {
    const Bounds box(Vec3(0), Vec3(2, 4, 6));
    EXPECT_TRUE(VecNear(box.ClosestPoint(Vec3(0.5f, 0.5f, 0.5f)), Vec3(0.5f, 0.5f, 0.5f)));
    // Half the size is (1, 2, 3), so 5 clamps to 1, -5 clamps to -2 and z = 1 stays.
    EXPECT_TRUE(VecNear(box.ClosestPoint(Vec3(5, -5, 1)), Vec3(1, -2, 1)));
    // x = 4 is 3 beyond the face at 1, and 3 squared is 9.
    EXPECT_FLOAT_EQ(box.SqrDistance(Vec3(4, 0, 0)), 9.0f);
    EXPECT_FLOAT_EQ(box.SqrDistance(Vec3(0.5f, 0, 0)), 0.0f);
}

TEST(Bounds, EncapsulateGrowsJustEnough) {
    // A box of size zero still counts as the point at its centre, so the origin stays covered as
    // it grows.
    Bounds box(Vec3(0), Vec3(0));
    box.Encapsulate(Vec3(2, 0, 0));
    box.Encapsulate(Vec3(-1, 3, 0));
    EXPECT_TRUE(VecNear(box.Min(), Vec3(-1, 0, 0)));
    EXPECT_TRUE(VecNear(box.Max(), Vec3(2, 3, 0)));
    box.Encapsulate(Vec3(0, 1, 0)); // already inside: no change
    EXPECT_TRUE(VecNear(box.Size(), Vec3(3, 3, 0)));

    Bounds other(Vec3(10, 0, 0), Vec3(2, 2, 2));
    box.Encapsulate(other);
    // The other box spans x 9 to 11 and y and z -1 to 1.
    EXPECT_TRUE(VecNear(box.Max(), Vec3(11, 3, 1)));
    EXPECT_TRUE(VecNear(box.Min(), Vec3(-1, -1, -1)));
    EXPECT_TRUE(box.Intersects(other));
    EXPECT_FALSE(Bounds(Vec3(0), Vec3(1)).Intersects(Bounds(Vec3(3, 0, 0), Vec3(1))));
}

} // namespace
} // namespace engine
