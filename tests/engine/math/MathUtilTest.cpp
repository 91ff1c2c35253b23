/*
 * Pins down the scalar helpers of MathUtil, and the vector form of SmoothDamp, mostly through
 * tables of inputs and expected results that print the failing row. The rows concentrate on the
 * places where plausible formulas disagree: ties, negative numbers, reversed or empty ranges, NaN
 * and whole turns. SmoothDamp differs from the rest in carrying motion from call to call in the
 * caller's velocity variable, so its tests run many frames with the same variable.
 */
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "math/MathUtil.h"

namespace engine {
namespace {

TEST(MathUtilRounding, HalvesGoToTheEvenNeighbour) {
    struct Case {
        float value;
        int32_t rounded;
    };
    // Rounding halves away from zero would turn 2.5 into 3 and -2.5 into -3, so those rows tell
    // the two rules apart. 1e7 is exact as a float and must come back unchanged.
    const Case cases[] = {{2.5f, 2},   {3.5f, 4},   {-2.5f, -2}, {-3.5f, -4}, {0.5f, 0},   {1.5f, 2},
                          {-0.5f, 0},  {2.4f, 2},   {2.6f, 3},   {-2.6f, -3}, {-1.2f, -1}, {7.0f, 7},
                          {1e7f, 10000000}};
    for (const Case& c : cases) {
        EXPECT_EQ(MathUtil::RoundToInt(c.value), c.rounded) << c.value;
        // If Round gives -0 for -0.5 this still passes, since -0.0f equals 0.0f.
        EXPECT_EQ(MathUtil::Round(c.value), static_cast<float>(c.rounded)) << c.value;
    }
}

TEST(MathUtilRounding, FloorAndCeilGoTowardMinusAndPlusInfinity) {
    struct Case {
        float value;
        int32_t floor, ceil;
    };
    // The negative rows separate floor from a plain cast: casting -1.5 gives -1, but floor must
    // give -2, and -0.1 must go to -1 rather than 0.
    const Case cases[] = {{1.5f, 1, 2}, {-1.5f, -2, -1}, {-0.1f, -1, 0}, {3.0f, 3, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(MathUtil::FloorToInt(c.value), c.floor) << c.value;
        EXPECT_EQ(MathUtil::CeilToInt(c.value), c.ceil) << c.value;
    }
}

// An out-of-range float-to-int cast is undefined; these saturate instead.
TEST(MathUtilRounding, IntegerFormsSaturateAndMapNanToZero) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    EXPECT_EQ(MathUtil::RoundToInt(1e20f), kMax);
    EXPECT_EQ(MathUtil::FloorToInt(-1e20f), kMin);
    EXPECT_EQ(MathUtil::CeilToInt(MathUtil::Infinity), kMax);
    // NaN compares false with both limits, so clamping by comparison does not settle it; it needs
    // its own result.
    EXPECT_EQ(MathUtil::RoundToInt(std::nanf("")), 0);
}

TEST(MathUtilInterpolation, LerpClampsTAndInverseLerpClampsItsResult) {
    struct Case {
        float a, b, t, lerp, unclamped;
    };
    // For t = -1 and t = 2 the clamped form stops at 0 and 10, while the unclamped one runs on to
    // -10 and 20. The last row goes downwards: 4 + (-8) * 0.5 = 0.
    const Case cases[] = {{0, 10, 0.25f, 2.5f, 2.5f}, {0, 10, -1, 0, -10}, {0, 10, 2, 10, 20}, {4, -4, 0.5f, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(MathUtil::Lerp(c.a, c.b, c.t), c.lerp) << c.a << " " << c.b << " " << c.t;
        EXPECT_FLOAT_EQ(MathUtil::LerpUnclamped(c.a, c.b, c.t), c.unclamped) << c.a << " " << c.b << " " << c.t;
    }

    struct InverseCase {
        float a, b, value, t;
    };
    // The reversed range works the same way: (2.5 - 10) / (0 - 10) = 0.75. When a equals b the
    // formula would divide by zero, so the result is 0 for whatever value is passed.
    const InverseCase inverse[] = {{0, 10, 5, 0.5f}, {0, 10, -5, 0}, {0, 10, 20, 1}, {10, 0, 2.5f, 0.75f},
                                   {2, 2, 5, 0},     {2, 2, 2, 0}};
    for (const InverseCase& c : inverse)
        EXPECT_FLOAT_EQ(MathUtil::InverseLerp(c.a, c.b, c.value), c.t) << c.a << " " << c.b << " " << c.value;
}

TEST(MathUtilInterpolation, SmoothStepEasesBetweenEndsAndClamps) {
    EXPECT_FLOAT_EQ(MathUtil::SmoothStep(2, 6, 0), 2);
    EXPECT_FLOAT_EQ(MathUtil::SmoothStep(2, 6, 0.5f), 4);
    EXPECT_FLOAT_EQ(MathUtil::SmoothStep(2, 6, 1), 6);
    // Without the clamp, t = 3 would give 3 * 9 - 2 * 27 = -27 and send the result far below 2.
    EXPECT_FLOAT_EQ(MathUtil::SmoothStep(2, 6, 3), 6);
    EXPECT_FLOAT_EQ(MathUtil::SmoothStep(0, 1, 0.1f), 0.028f); // 3t^2 - 2t^3: flat start
}

TEST(MathUtilMoveTowards, StepsByMaxDeltaAndLandsExactlyWithoutOvershoot) {
    struct Case {
        float current, target, maxDelta, expected;
    };
    // maxDelta is a size and the target gives the direction, so 0 towards -10 moves to -3. From 9
    // only 1 is left, so the step of 3 is cut short at 10.
    const Case cases[] = {{0, 10, 3, 3}, {0, -10, 3, -3}, {9, 10, 3, 10}, {10, 10, 3, 10}, {0, 1, 1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(MathUtil::MoveTowards(c.current, c.target, c.maxDelta), c.expected) << c.current << " " << c.target;

    float value = 0;
    // The values go 0.3, 0.6, 0.9 and then 1, and the remaining calls must stay there. The exact
    // check after the loop would fail if rounding left the value just short of the target.
    for (int i = 0; i < 10; ++i) {
        value = MathUtil::MoveTowards(value, 1.0f, 0.3f);
        EXPECT_LE(value, 1.0f);
    }
    EXPECT_EQ(value, 1.0f);
}

TEST(MathUtilAngles, DeltaAngleIsTheShortestSignedTurnInHalfOpenRange) {
    struct Case {
        float current, target, delta;
    };
    // The result lies above -180 and up to 180 inclusive, so a half turn is +180 in either
    // direction. 0 to 270 is shorter backwards, hence -90, and 30 to 750 is exactly two turns,
    // hence 0.
    const Case cases[] = {{0, 90, 90},   {0, 270, -90}, {350, 10, 20},  {10, 350, -20}, {0, 180, 180},
                          {180, 0, 180}, {0, -180, 180}, {0, 540, 180}, {30, 750, 0},   {-720, 45, 45}};
    for (const Case& c : cases)
        EXPECT_NEAR(MathUtil::DeltaAngle(c.current, c.target), c.delta, 1e-4f) << c.current << " -> " << c.target;
}

TEST(MathUtilAngles, MoveTowardsAngleAndLerpAngleGoTheShortWayRound) {
    EXPECT_FLOAT_EQ(MathUtil::MoveTowardsAngle(350, 10, 5), 355);
    // The short way is +20, less than the step of 30, so the target itself comes back as 10 and
    // not as 370.
    EXPECT_FLOAT_EQ(MathUtil::MoveTowardsAngle(350, 10, 30), 10);
    EXPECT_FLOAT_EQ(MathUtil::MoveTowardsAngle(10, 350, 5), 5);
    // DeltaAngle compares modulo whole turns, which is needed because LerpAngle does not wrap: 350
    // + 20 * 0.5 = 360 stands for 0, and 350 + 20 * 0.75 = 365 stands for 5.
    EXPECT_NEAR(MathUtil::DeltaAngle(0, MathUtil::LerpAngle(350, 10, 0.5f)), 0, 1e-4f);
    EXPECT_NEAR(MathUtil::DeltaAngle(5, MathUtil::LerpAngle(350, 10, 0.75f)), 0, 1e-4f);
    EXPECT_FLOAT_EQ(MathUtil::LerpAngle(350, 10, 2), 370); // t clamped, result not wrapped
}

TEST(MathUtilAngles, RepeatWrapsIntoHalfOpenRangeAndPingPongBounces) {
    struct Case {
        float t, length, repeat, pingPong;
    };
    // Repeat of -10 over 360 is 350, where fmod would keep -10. PingPong has a period of twice the
    // length and folds the upper half back: 370 becomes 720 - 370 = 350. At t = 2 with length 2,
    // Repeat has returned to 0 while PingPong is at its peak. A length of 0 gives 0 for both.
    const Case cases[] = {{370, 360, 10, 350}, {-10, 360, 350, 10}, {3, 2, 1, 1}, {5, 2, 1, 1},
                          {4, 2, 0, 0},        {2, 2, 0, 2},        {5, 0, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(MathUtil::Repeat(c.t, c.length), c.repeat, 1e-4f) << c.t << " " << c.length;
        EXPECT_NEAR(MathUtil::PingPong(c.t, c.length), c.pingPong, 1e-4f) << c.t << " " << c.length;
    }
    // Floats near 360 are about 3e-5 apart, so -1e-6 + 360 rounds to 360 itself, the end that the
    // range excludes.
    const float justBelowZero = -1e-6f;
    EXPECT_LT(MathUtil::Repeat(justBelowZero, 360), 360);
}

TEST(MathUtilComparison, SignOfZeroIsPositiveAndApproximatelyIsRelative) {
    EXPECT_EQ(MathUtil::Sign(0), 1);
    // -0.0f compares equal to 0, so it counts as positive too.
    EXPECT_EQ(MathUtil::Sign(-0.0f), 1);
    EXPECT_EQ(MathUtil::Sign(-3), -1);
    EXPECT_TRUE(MathUtil::Approximately(1.0f, 1.0f + 1e-7f));
    // A gap of 0.5 passes at 1e6 because the tolerance grows with the values, while 0.001 is too
    // much next to 1.
    EXPECT_TRUE(MathUtil::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(MathUtil::Approximately(1.0f, 1.001f));
    EXPECT_FALSE(MathUtil::Approximately(0.0f, 1e-3f));
}

TEST(MathUtilClamp, ClampsToInclusiveRange) {
    EXPECT_EQ(MathUtil::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(MathUtil::Clamp(-1.0f, 0.0f, 3.0f), 0.0f);
    EXPECT_EQ(MathUtil::Clamp(7, 0, 3), 3);
    EXPECT_EQ(MathUtil::Clamp(-7, 0, 3), 0);
    EXPECT_EQ(MathUtil::Clamp01(1.5f), 1.0f);
}

// Frames of 1/60 s chasing a target 10 units away.
TEST(MathUtilSmoothDamp, ArrivesWithoutOvershootAndRespectsMaxSpeed) {
    const float dt = 1.0f / 60.0f;
    float value = 0;
    float velocity = 0;
    float previous = value;
    // 300 frames are 5 seconds, long after the smoothing time of 0.3, so the value must have
    // settled. ASSERT stops at the first bad frame instead of reporting every later one.
    for (int frame = 0; frame < 300; ++frame) {
        value = MathUtil::SmoothDamp(value, 10, velocity, 0.3f, MathUtil::Infinity, dt);
        ASSERT_LE(value, 10.0f) << frame;
        ASSERT_GE(value, previous) << frame;
        previous = value;
    }
    EXPECT_NEAR(value, 10, 1e-3f);
    EXPECT_NEAR(velocity, 0, 1e-2f);

    // Both are reset, since leftover velocity would carry the first run's motion into the second.
    value = 0;
    velocity = 0;
    for (int frame = 0; frame < 60; ++frame) value = MathUtil::SmoothDamp(value, 100, velocity, 0.3f, 2, dt);
    EXPECT_LE(value, 2.0f * 1.05f); // one second at no more than 2 units per second
    // The lower bound shows that the speed limit slows the value without stopping it.
    EXPECT_GT(value, 1.0f);
}

TEST(MathUtilSmoothDamp, ZeroDeltaTimeChangesNothing) {
    float velocity = 3;
    // Already at the target with no time passed, a velocity worked out as distance / time would be
    // 0 / 0. The stored 3 must survive instead.
    EXPECT_EQ(MathUtil::SmoothDamp(5, 5, velocity, 0.3f, MathUtil::Infinity, 0), 5);
    EXPECT_EQ(velocity, 3);
    Vec3 velocity3(1, 2, 3);
    EXPECT_EQ(MathUtil::SmoothDamp(Vec3(1), Vec3(1), velocity3, 0.3f, MathUtil::Infinity, 0), Vec3(1));
    EXPECT_EQ(velocity3, Vec3(1, 2, 3));
}

TEST(MathUtilSmoothDamp, VectorFormArrivesWithoutPassingTheTarget) {
    const Vec3 target(3, 0, 4);
    Vec3 value(0);
    Vec3 velocity(0);
    for (int frame = 0; frame < 300; ++frame) {
        value = MathUtil::SmoothDamp(value, target, velocity, 0.2f, MathUtil::Infinity, 1.0f / 60.0f);
        // The path starts at the origin, so a dot product above dot(target, target) = 25 would
        // mean that the value had gone beyond the target. The 1e-4 allows for rounding.
        ASSERT_LE(glm::dot(value, target), glm::dot(target, target) + 1e-4f) << frame;
    }
    EXPECT_NEAR(MathUtil::Distance(value, target), 0, 1e-3f);
}

} // namespace
} // namespace engine
