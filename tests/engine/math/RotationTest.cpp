/*
 * Fixes the conventions of Rotation: angles in degrees, x right, y up, z forward, and Euler angles
 * given as pitch, yaw, roll. Handedness is tested against vectors written out by hand, and other
 * tests then compare the builders, such as Euler, AngleAxis and LookRotation, with one another.
 * Most quaternion checks go through SameRotation because q and -q are one orientation; exact
 * equality is kept for RotateTowards, which must land on its target.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/math/MathTestUtil.h"
#include "math/MathUtil.h"
#include "math/Rotation.h"

namespace engine {
namespace {

using test::SameRotation;
using test::Show;
using test::VecNear;

const Vec3 kForward(0, 0, 1);
const Vec3 kRight(1, 0, 0);
const Vec3 kUp(0, 1, 0);

// Euler angles equal up to whole turns.
::testing::AssertionResult SameAngles(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
    for (int i = 0; i < 3; ++i) {
        // DeltaAngle lets 359.9999 match 0, and the negated <= turns a NaN angle into a failure.
        if (!(std::fabs(MathUtil::DeltaAngle(actual[i], expected[i])) <= tolerance))
            return ::testing::AssertionFailure() << Show(actual) << " differs from " << Show(expected);
    }
    return ::testing::AssertionSuccess();
}

TEST(RotationHandedness, PositiveAnglesTurnTheWayTheGameExpects) {
    struct Case {
        const char* what;
        Quat rotation;
        Vec3 input, output;
    };
    // The outputs are literal directions, so a sign mistake shared by Euler and AngleAxis cannot
    // cancel out. The axis of length 7 must turn like a unit one, and a zero axis, which has no
    // direction, must leave the vector alone.
    const Case cases[] = {
        {"yaw +90 turns forward to right", Rotation::Euler(0, 90, 0), kForward, kRight},
        {"yaw -90 turns forward to left", Rotation::Euler(0, -90, 0), kForward, -kRight},
        {"pitch +90 turns forward down", Rotation::Euler(90, 0, 0), kForward, -kUp},
        {"roll +90 turns right to up", Rotation::Euler(0, 0, 90), kRight, kUp},
        {"angle-axis about up", Rotation::AngleAxis(90, kUp), kForward, kRight},
        {"angle-axis about right", Rotation::AngleAxis(90, kRight), kForward, -kUp},
        {"angle-axis with a long axis", Rotation::AngleAxis(180, kUp * 7.0f), kForward, -kForward},
        {"zero axis is identity", Rotation::AngleAxis(90, Vec3(0)), kForward, kForward},
    };
    for (const Case& c : cases) EXPECT_TRUE(VecNear(c.rotation * c.input, c.output)) << c.what;

    // Three different angles, so that mixed-up axes would show.
    const Quat q = Rotation::Euler(20, 30, 40);
    EXPECT_TRUE(VecNear(Rotation::Forward(q), q * kForward));
    EXPECT_TRUE(VecNear(Rotation::Right(q), q * kRight));
    EXPECT_TRUE(VecNear(Rotation::Up(q), q * kUp));
}

// Roll is applied first, then pitch, then yaw.
TEST(RotationEuler, AppliesZThenXThenY) {
    // A quaternion product applies its rightmost factor first, so roll is written last. The Euler
    // arguments are pitch 30, yaw 40 and roll 50.
    const Quat composed = Rotation::AngleAxis(40, kUp) * Rotation::AngleAxis(30, kRight) *
                          Rotation::AngleAxis(50, kForward);
    EXPECT_TRUE(SameRotation(Rotation::Euler(30, 40, 50), composed));
    EXPECT_TRUE(SameRotation(Rotation::Euler(Vec3(30, 40, 50)), composed));

    // Pitch before yaw: forward goes down and stays down. Yaw first would leave it pointing right.
    EXPECT_TRUE(VecNear(Rotation::Euler(90, 90, 0) * kForward, -kUp));
    // Roll before pitch: right goes up, then pitch tips up into forward.
    EXPECT_TRUE(VecNear(Rotation::Euler(90, 0, 90) * kRight, kForward));
}

TEST(RotationEuler, ToEulerRoundTripsAndStaysInZeroTo360) {
    // Pitch stays within 80 degrees of level in these rows (280 means -80), where the angles are
    // unique up to whole turns. That is why the angles themselves can be compared.
    const Vec3 cases[] = {{10, 20, 30}, {350, 200, 10}, {45, 0, 0},     {0, 270, 0},   {80, 123, 321},
                          {280, 15, 190}, {0, 0, 0},    {359, 359, 359}, {300, 90, 180}};
    for (const Vec3& euler : cases) {
        const Vec3 back = Rotation::ToEuler(Rotation::Euler(euler));
        EXPECT_TRUE(SameAngles(back, euler)) << Show(euler);
        // SameAngles ignores whole turns, so the range needs its own check. The upper end is
        // excluded: a full turn must come back as 0.
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f) << Show(euler);
            EXPECT_LT(back[i], 360.0f) << Show(euler);
        }
    }
    EXPECT_TRUE(SameAngles(Rotation::ToEuler(Rotation::Euler(-10, -20, -30)), Vec3(350, 340, 330)));
}

// Pitch past 90 and straight up or down have other Euler forms; they must name the same rotation.
TEST(RotationEuler, ToEulerOfAnyRotationRebuildsIt) {
    const Vec3 cases[] = {{100, 0, 0}, {90, 30, 0}, {90, 30, 20}, {-90, 45, 10}, {89.99f, 10, 20}, {170, 200, 30}};
    for (const Vec3& euler : cases) {
        const Quat q = Rotation::Euler(euler);
        const Vec3 back = Rotation::ToEuler(q);
        // At pitch 90 yaw and roll turn about the same line, so (90, 30, 20) is the same rotation
        // as (90, 10, 0) and only rotations can be compared. Angles recovered close to that pitch
        // are very sensitive to rounding, hence the wider tolerance.
        EXPECT_TRUE(SameRotation(Rotation::Euler(back), q, 0.05f)) << Show(euler) << " gave " << Show(back);
    }
    // Many yaw and roll pairs fit a pitch of 90; here the turn must come back as yaw, with roll 0.
    EXPECT_TRUE(SameAngles(Rotation::ToEuler(Rotation::Euler(90, 30, 0)), Vec3(90, 30, 0)));
}

TEST(RotationLook, LooksAlongForwardAndStaysUpright) {
    struct Case {
        Vec3 forward;
        Vec3 euler; // expected pitch and yaw, no roll
    };
    // Positive pitch looks down, so (0, -1, 1) is pitch 45, while (0, 3, -3) looks up and back:
    // pitch -45, which is 315, and yaw 180. Several directions are not unit length, and their
    // length must not matter.
    const Case cases[] = {
        {{1, 0, 0}, {0, 90, 0}},   {{0, 0, 1}, {0, 0, 0}},   {{0, 0, -1}, {0, 180, 0}},
        {{-1, 0, 0}, {0, 270, 0}}, {{1, 0, 1}, {0, 45, 0}},  {{0, -1, 1}, {45, 0, 0}},
        {{0, 3, -3}, {315, 180, 0}},
    };
    for (const Case& c : cases) {
        const Quat q = Rotation::LookRotation(c.forward);
        EXPECT_TRUE(VecNear(q * kForward, MathUtil::Normalized(c.forward))) << Show(c.forward);
        // A level right axis means no roll, but an upside-down rotation would pass that too; the
        // check on the up axis rules it out.
        EXPECT_NEAR((q * kRight).y, 0, 1e-5f) << Show(c.forward);
        EXPECT_GT((q * kUp).y, 0) << Show(c.forward);
        EXPECT_TRUE(SameAngles(Rotation::ToEuler(q), c.euler)) << Show(c.forward);
        EXPECT_TRUE(SameRotation(Rotation::LookRotation(q * kForward), q)) << Show(c.forward);
    }
}

TEST(RotationLook, DegenerateInputsGiveUsableRotations) {
    EXPECT_TRUE(SameRotation(Rotation::LookRotation(Vec3(0)), Rotation::Identity()));

    // Straight down along up: a plain pitch, no NaN.
    const Quat down = Rotation::LookRotation(-kUp);
    // Forward parallel to up makes their cross product zero, so the right axis has to come from
    // elsewhere. The expected choice keeps yaw and roll at 0.
    EXPECT_TRUE(VecNear(down * kForward, -kUp));
    EXPECT_TRUE(SameRotation(down, Rotation::Euler(90, 0, 0)));
    const Quat up = Rotation::LookRotation(kUp * 2.0f);
    EXPECT_TRUE(VecNear(up * kForward, kUp));
    EXPECT_TRUE(SameRotation(up, Rotation::Euler(-90, 0, 0)));
    // A zero up vector cannot decide the roll, so only the forward direction is checked.
    EXPECT_TRUE(VecNear(Rotation::LookRotation(kRight, Vec3(0)) * kForward, kRight));

    // A custom up rolls the rotation.
    const Quat rolled = Rotation::LookRotation(kForward, kRight);
    EXPECT_TRUE(VecNear(rolled * kUp, kRight));
    EXPECT_TRUE(VecNear(rolled * kForward, kForward));
}

TEST(RotationInterpolation, SlerpTakesTheShortArcAndClampsT) {
    const Quat a = Rotation::Identity();
    const Quat b = Rotation::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Rotation::Slerp(a, b, 0.5f), Rotation::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Rotation::Slerp(a, b, 0.25f), Rotation::Euler(0, 22.5f, 0)));
    // t is clamped to 0 and 1, so these give the end rotations; the unclamped form goes on to 2 *
    // 90 = 180 degrees.
    EXPECT_TRUE(SameRotation(Rotation::Slerp(a, b, 2), b));
    EXPECT_TRUE(SameRotation(Rotation::Slerp(a, b, -1), a));
    EXPECT_TRUE(SameRotation(Rotation::SlerpUnclamped(a, b, 2), Rotation::Euler(0, 180, 0)));
    // 350 -> 10 goes through 0, not round through 180.
    EXPECT_TRUE(SameRotation(Rotation::Slerp(Rotation::Euler(0, 350, 0), Rotation::Euler(0, 10, 0), 0.5f), a));
    // Nearly equal inputs take the linear path; the result is still unit length.
    const Quat near = Rotation::Slerp(a, Rotation::Euler(0, 1e-4f, 0), 0.5f);
    EXPECT_NEAR(glm::length(near), 1, 1e-6f);
}

TEST(RotationInterpolation, AngleBetweenOrientations) {
    EXPECT_NEAR(Rotation::Angle(Rotation::Identity(), Rotation::Euler(0, 90, 0)), 90, 1e-4f);
    EXPECT_NEAR(Rotation::Angle(Rotation::Euler(0, 10, 0), Rotation::Euler(0, 350, 0)), 20, 1e-3f);
    EXPECT_NEAR(Rotation::Angle(Rotation::Euler(0, 0, 0), Rotation::Euler(0, 180, 0)), 180, 1e-3f);
    const Quat q = Rotation::Euler(10, 20, 30);
    // The dot product of q and -q is -1; taken without its absolute value it would read as 2 *
    // acos(-1) = 360 degrees.
    EXPECT_NEAR(Rotation::Angle(q, -q), 0, 1e-4f);
    // The cosine of half this angle is about 1 - 9.5e-8, within two float steps of 1. An angle
    // taken from acos of that alone would be wrong by more than the tolerance.
    EXPECT_NEAR(Rotation::Angle(Rotation::Identity(), Rotation::AngleAxis(0.05f, kUp)), 0.05f, 1e-4f);
}

TEST(RotationInterpolation, RotateTowardsStepsAndStopsExactlyOnTarget) {
    const Quat target = Rotation::Euler(0, 95, 0);
    Quat current = Rotation::Identity();
    float previousAngle = Rotation::Angle(current, target);
    // Nine steps of 10 bring the angle from 95 down to 5, each one taking off the full 10.
    for (int step = 0; step < 9; ++step) {
        current = Rotation::RotateTowards(current, target, 10);
        const float angle = Rotation::Angle(current, target);
        EXPECT_NEAR(previousAngle - angle, 10, 1e-3f) << step;
        previousAngle = angle;
    }
    current = Rotation::RotateTowards(current, target, 10);
    // Only 5 degrees are left, so the step is cut short and the target itself is returned, bit for
    // bit. A further call starts at angle zero and must not disturb it.
    EXPECT_EQ(current, target);
    EXPECT_EQ(Rotation::RotateTowards(current, target, 10), target);
}

TEST(RotationFromTo, TurnsOneDirectionOntoAnother) {
    struct Case {
        Vec3 from, to;
    };
    // Opposite directions have a zero cross product, so the turning axis must be chosen some other
    // way. All three axes are tried, because a fixed substitute axis would fail for the pair it is
    // parallel to. Equal directions must give no turn at all.
    const Case cases[] = {{kForward, kRight}, {kForward * 2.0f, kUp * 0.5f}, {Vec3(1, 2, 3), Vec3(-3, 1, 0.5f)},
                          {kForward, -kForward}, {kRight, -kRight},          {kUp, -kUp},
                          {kForward, kForward}};
    for (const Case& c : cases) {
        const Quat q = Rotation::FromToRotation(c.from, c.to);
        EXPECT_NEAR(glm::length(q), 1, 1e-5f);
        EXPECT_TRUE(VecNear(q * MathUtil::Normalized(c.from), MathUtil::Normalized(c.to), 1e-5f))
            << Show(c.from) << " -> " << Show(c.to);
        // Equal angles mean the shortest turn: any extra twist about the target direction would
        // still map from onto to, but make the rotation larger.
        EXPECT_NEAR(Rotation::Angle(Rotation::Identity(), q), MathUtil::Angle(c.from, c.to), 1e-3f);
    }
    EXPECT_TRUE(SameRotation(Rotation::FromToRotation(kForward, kRight), Rotation::Euler(0, 90, 0)));
    // A zero vector has no direction to turn from, so the result is the identity.
    EXPECT_TRUE(SameRotation(Rotation::FromToRotation(Vec3(0), kRight), Rotation::Identity()));
}

TEST(RotationInverse, UndoesTheRotation) {
    const Quat q = Rotation::Euler(25, 70, -15);
    EXPECT_TRUE(SameRotation(q * Rotation::Inverse(q), Rotation::Identity()));
    // The vector is turned by q first and then turned back, so the inverse is also checked on a
    // vector that is not unit length.
    EXPECT_TRUE(VecNear(Rotation::Inverse(q) * (q * Vec3(1, 2, 3)), Vec3(1, 2, 3), 1e-5f));
}

} // namespace
} // namespace engine
