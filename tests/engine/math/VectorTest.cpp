/*
 * Checks the vector helpers of MathUtil on hand-worked inputs, first lengths, clamping,
 * interpolation and projection, then unsigned and signed angles in degrees. Exact comparison is
 * used where a helper must hand back zero, its input or its target unchanged. A tolerance is used
 * where rounding can creep in. The signed cases share three axis constants, with forward on +z,
 * right on +x and up on +y, so their expected signs depend on those directions.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/math/MathTestUtil.h"
#include "math/MathUtil.h"

namespace engine {
namespace {

using test::VecNear;

const Vec3 kForward(0, 0, 1);
const Vec3 kRight(1, 0, 0);
const Vec3 kUp(0, 1, 0);

TEST(VectorHelpers, NormalizedKeepsZeroAndDropsTinyVectors) {
    EXPECT_EQ(MathUtil::Normalized(Vec3(0)), Vec3(0));
    // A length of 1e-6 counts as zero: the result is exactly zero, not the unit x vector that
    // plain division would give.
    EXPECT_EQ(MathUtil::Normalized(Vec3(1e-6f, 0, 0)), Vec3(0));
    EXPECT_EQ(MathUtil::Normalized(Vec2(0)), Vec2(0));
    EXPECT_TRUE(VecNear(MathUtil::Normalized(Vec3(3, 0, 4)), Vec3(0.6f, 0, 0.8f)));
    EXPECT_TRUE(VecNear(MathUtil::Normalized(Vec2(0, -5)), Vec2(0, -1)));
}

TEST(VectorHelpers, LengthsDistanceAndClampMagnitude) {
    EXPECT_FLOAT_EQ(MathUtil::Magnitude(Vec3(3, 4, 0)), 5);
    EXPECT_FLOAT_EQ(MathUtil::SqrMagnitude(Vec3(3, 4, 0)), 25);
    EXPECT_FLOAT_EQ(MathUtil::Distance(Vec3(1, 1, 1), Vec3(1, 4, 5)), 5);
    EXPECT_FLOAT_EQ(MathUtil::Distance(Vec2(1, 1), Vec2(4, 5)), 5);
    EXPECT_TRUE(VecNear(MathUtil::ClampMagnitude(Vec3(3, 4, 0), 2), Vec3(1.2f, 1.6f, 0)));
    EXPECT_EQ(MathUtil::ClampMagnitude(Vec3(3, 4, 0), 10), Vec3(3, 4, 0));
    EXPECT_TRUE(VecNear(MathUtil::ClampMagnitude(Vec2(0, 4), 1), Vec2(0, 1)));
}

TEST(VectorHelpers, LerpClampsAndMoveTowardsNeverOvershoots) {
    EXPECT_EQ(MathUtil::Lerp(Vec3(0), Vec3(2, 4, 6), 2), Vec3(2, 4, 6));
    EXPECT_EQ(MathUtil::Lerp(Vec3(0), Vec3(2, 4, 6), -1), Vec3(0));
    EXPECT_TRUE(VecNear(MathUtil::Lerp(Vec2(0), Vec2(2, 4), 0.5f), Vec2(1, 2)));

    // The distance is 5 and the step 2, so the point moves 2/5 of the way: (1.2, 1.6, 0).
    EXPECT_TRUE(VecNear(MathUtil::MoveTowards(Vec3(0), Vec3(3, 4, 0), 2), Vec3(1.2f, 1.6f, 0)));
    EXPECT_EQ(MathUtil::MoveTowards(Vec3(0), Vec3(3, 4, 0), 10), Vec3(3, 4, 0));
    EXPECT_EQ(MathUtil::MoveTowards(Vec3(1), Vec3(1), 0), Vec3(1));
    Vec2 position(0);
    // Three steps reach about 0.9. The fourth has only 0.1 left, less than 0.3, so it must land
    // exactly on the target, and the fifth must stay there.
    for (int i = 0; i < 5; ++i) position = MathUtil::MoveTowards(position, Vec2(0, 1), 0.3f);
    EXPECT_EQ(position, Vec2(0, 1));
}

TEST(VectorHelpers, ProjectOnPlaneRemovesTheNormalComponent) {
    // The normal has length 5, so the projection must allow for that: dot 10 over squared length
    // 25 is 0.4, and 0.4 * 5 removes the whole y of 2.
    EXPECT_TRUE(VecNear(MathUtil::ProjectOnPlane(Vec3(1, 2, 3), Vec3(0, 5, 0)), Vec3(1, 0, 3)));
    EXPECT_TRUE(VecNear(MathUtil::ProjectOnPlane(Vec3(1, 1, 0), Vec3(1, 1, 0)), Vec3(0)));
    // A zero normal defines no plane, so the vector comes back as it was, without a division by
    // zero.
    EXPECT_EQ(MathUtil::ProjectOnPlane(Vec3(1, 2, 3), Vec3(0)), Vec3(1, 2, 3));
}

TEST(VectorAngles, UnsignedAngleInDegrees) {
    struct Case {
        Vec3 from, to;
        float degrees;
    };
    // The cosine of 0.01 degrees is about 1 - 1.5e-8, which rounds to 1 in a float.
    const float small = 0.01f * MathUtil::Deg2Rad;
    const Case cases[] = {
        {kForward, kRight, 90},
        {kForward, -kForward, 180},
        {kForward, kForward * 3.0f, 0},
        {Vec3(1, 0, 0), Vec3(1, 1, 0), 45},
        {Vec3(1, 0, 0), Vec3(std::cos(small), std::sin(small), 0), 0.01f}, // acos of the dot loses this
        {Vec3(0), kRight, 0},
        {kRight, Vec3(1e-7f, 0, 0), 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(MathUtil::Angle(c.from, c.to), c.degrees, 1e-3f) << test::Show(c.from) << test::Show(c.to);
    EXPECT_NEAR(MathUtil::Angle(Vec2(1, 0), Vec2(-1, 1)), 135, 1e-4f);
    EXPECT_EQ(MathUtil::Angle(Vec2(0), Vec2(1, 0)), 0);
}

// Positive turns about +y take forward to right, matching Rotation::AngleAxis.
TEST(VectorAngles, SignedAngleFollowsTheRotationSense) {
    EXPECT_NEAR(MathUtil::SignedAngle(kForward, kRight, kUp), 90, 1e-4f);
    EXPECT_NEAR(MathUtil::SignedAngle(kForward, -kRight, kUp), -90, 1e-4f);
    // Turning the axis over flips the sign for the same pair of directions.
    EXPECT_NEAR(MathUtil::SignedAngle(kForward, kRight, -kUp), -90, 1e-4f);
    EXPECT_NEAR(MathUtil::SignedAngle(kForward, -kUp, kRight), 90, 1e-4f); // pitch down is positive
    EXPECT_NEAR(MathUtil::SignedAngle(Vec2(1, 0), Vec2(0, 1)), 90, 1e-4f);
    EXPECT_NEAR(MathUtil::SignedAngle(Vec2(1, 0), Vec2(0, -1)), -90, 1e-4f);
    // Cross is 1 and dot is -1, so the turn is 135 degrees counterclockwise.
    EXPECT_NEAR(MathUtil::SignedAngle(Vec2(0, 1), Vec2(-1, -1)), 135, 1e-4f);
}

} // namespace
} // namespace engine
