/*
 * Checks Curve evaluation, key insertion and presets against values worked out by hand. Keyframe
 * lists time, value, in-tangent and out-tangent, and a segment uses the left key's out-tangent
 * with the right key's in-tangent. The expectations also fix the edge rules: end values hold
 * outside the keys, key times are unique and sorted, and an infinite tangent turns a segment into
 * a step.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "math/Curve.h"

namespace engine {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Gap 2 between the keys, so a tangent left unscaled by the gap shows.
Curve HermiteFixture() { return Curve({Keyframe{0, 0, 0, 2}, Keyframe{2, 4, 1, 0}}); }

TEST(CurveEvaluate, FollowsHermiteBetweenKeysAndHoldsOutside) {
    // By hand, s = t / 2, m0 = 2 * 2, m1 = 1 * 2:
    //   s = 0.25: h10 = 0.140625, h01 = 0.15625, h11 = -0.046875 -> 0.5625 + 0.625 - 0.09375
    //   s = 0.5:  h10 = 0.125,    h01 = 0.5,     h11 = -0.125    -> 0.5 + 2 - 0.25
    struct Case {
        float time, value;
    };
    const Case cases[] = {{-1, 0}, {0, 0}, {0.5f, 1.09375f}, {1, 2.25f}, {2, 4}, {3, 4}};
    const Curve curve = HermiteFixture();
    for (const Case& c : cases) EXPECT_FLOAT_EQ(curve.Evaluate(c.time), c.value) << c.time;
    EXPECT_EQ(curve.Evaluate(std::nanf("")), 0); // a NaN time reads the first value
}

TEST(CurveEvaluate, PicksTheSegmentAroundTheTime) {
    const Curve curve({Keyframe{0, 0, 1, 1}, Keyframe{1, 1, 1, 2}, Keyframe{3, 5, 2, 2}, Keyframe{4, 0, 0, 0}});
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.5f); // straight: slope 1 matches the values (the key's in-tangent)
    EXPECT_FLOAT_EQ(curve.Evaluate(2), 3);       // straight: slope 2 over the gap of 2
    // A time exactly on a key must give that key's value, whichever neighbouring segment is
    // picked.
    EXPECT_FLOAT_EQ(curve.Evaluate(3), 5);
    EXPECT_FLOAT_EQ(curve.Evaluate(3.5f), 2.75f); // h00 * 5 + h10 * 2 = 2.5 + 0.25
}

TEST(CurveEvaluate, EmptyAndSingleKeyCurves) {
    EXPECT_EQ(Curve().Evaluate(1), 0);
    EXPECT_EQ(Curve().Length(), 0);
    // With one key there is no segment, so its tangents of 5 have no effect and 7 holds at every
    // time.
    const Curve single({Keyframe{2, 7, 5, 5}});
    EXPECT_EQ(single.Evaluate(-10), 7);
    EXPECT_EQ(single.Evaluate(2), 7);
    EXPECT_EQ(single.Evaluate(10), 7);
    EXPECT_EQ(Curve::Constant(3.5f).Evaluate(100), 3.5f);
}

TEST(CurveEvaluate, InfiniteTangentMakesASteppedSegment) {
    const Curve leftOut({Keyframe{0, 1, 0, kInf}, Keyframe{1, 5, 0, 0}});
    const Curve rightIn({Keyframe{0, 1, 0, 0}, Keyframe{1, 5, -kInf, 0}});
    // One infinite tangent on either side of the segment is enough. The left value holds until the
    // next key's exact time; putting infinity through the Hermite sum would give infinity or NaN
    // instead.
    for (const Curve* curve : {&leftOut, &rightIn}) {
        EXPECT_EQ(curve->Evaluate(0), 1);
        EXPECT_EQ(curve->Evaluate(0.5f), 1);
        EXPECT_EQ(curve->Evaluate(0.999f), 1);
        EXPECT_EQ(curve->Evaluate(1), 5);
    }
}

TEST(CurveKeys, StaySortedAndRejectTakenOrNonFiniteTimes) {
    Curve curve;
    // AddKey returns the index where the key landed, or -1 when it is refused. Time 0 goes in
    // front of 2 and also gets index 0; time 1 then lands between them.
    EXPECT_EQ(curve.AddKey({2, 20, 0, 0}), 0);
    EXPECT_EQ(curve.AddKey({0, 0, 0, 0}), 0);
    EXPECT_EQ(curve.AddKey({1, 10, 0, 0}), 1);
    EXPECT_EQ(curve.AddKey({1, 99, 0, 0}), -1);
    EXPECT_EQ(curve.AddKey({std::nanf(""), 1, 0, 0}), -1);
    EXPECT_EQ(curve.AddKey({kInf, 1, 0, 0}), -1);
    ASSERT_EQ(curve.Keys().size(), 3u);
    EXPECT_EQ(curve.Keys()[0].time, 0);
    // Still 10: the refused key with value 99 did not overwrite the one already at time 1.
    EXPECT_EQ(curve.Keys()[1].value, 10);
    EXPECT_EQ(curve.Keys()[2].time, 2);
    EXPECT_EQ(curve.Length(), 2);

    const Curve unsorted({Keyframe{2, 20, 0, 0}, Keyframe{0, 0, 0, 0}, Keyframe{1, 10, 0, 0}});
    EXPECT_EQ(unsorted, curve);
    // The straight line also passes through (0, 0), (1, 10) and (2, 20), so agreeing at the key
    // times is not enough to be equal.
    EXPECT_NE(unsorted, Curve::Linear(0, 0, 2, 20));
}

TEST(CurvePresets, LinearIsStraightAndEaseInOutIsFlatAtTheEnds) {
    const Curve linear = Curve::Linear(1, 10, 3, 20);
    EXPECT_FLOAT_EQ(linear.Evaluate(1.5f), 12.5f);
    EXPECT_FLOAT_EQ(linear.Evaluate(2), 15);
    // Length is the time of the last key, 3, not the span 3 - 1 = 2.
    EXPECT_EQ(linear.Length(), 3);

    const Curve ease = Curve::EaseInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
    // With flat ends the curve is 3t^2 - 2t^3: 0.03 - 0.002 = 0.028, and by symmetry 1 - 0.028 =
    // 0.972 at 0.9.
    EXPECT_FLOAT_EQ(ease.Evaluate(0.1f), 0.028f);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.9f), 0.972f);

    // Both ends share time 1, where only one key may stand; the first is kept, so the value is 4
    // everywhere.
    EXPECT_EQ(Curve::Linear(1, 4, 1, 9).Keys().size(), 1u);
    EXPECT_EQ(Curve::Linear(1, 4, 1, 9).Evaluate(5), 4);
}

} // namespace
} // namespace engine
