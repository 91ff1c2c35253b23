/*
 * Checks that the generator repeats its sequence from a seed or a saved state, and that its ranges
 * keep their bounds: integers leave out the maximum, while floats can reach both ends.
 */
#include <set>

#include <gtest/gtest.h>

#include "math/Random.h"

namespace engine {
namespace {

TEST(Random, SameSeedSameSequenceAndStateResumes) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const uint32_t va = a.NextUInt();
        EXPECT_EQ(va, b.NextUInt());
        differs |= va != c.NextUInt();
    }
    // One difference in 100 draws is enough, since two seeds may agree on a single draw.
    EXPECT_TRUE(differs);

    // The state is saved before the draw, because the draw advances it; the restored generator
    // must then repeat that same draw.
    const RandomState saved = a.State();
    const float next = a.Range(0.0f, 10.0f);
    Random resumed;
    resumed.SetState(saved);
    EXPECT_EQ(resumed.Range(0.0f, 10.0f), next);

    Random zero;
    zero.SetState(RandomState{}); // all-zero would be stuck at zero forever
    EXPECT_NE(zero.NextUInt(), 0u);
}

TEST(Random, IntRangeExcludesMaxAndCoversTheRest) {
    Random random(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = random.Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    // The five values are -2 to 2. With 2000 draws, missing one by chance is practically
    // impossible.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(5, 1), 5); // empty range gives min
}

TEST(Random, FloatRangeReachesBothEnds) {
    EXPECT_EQ(Random::MapToRange(0, 2.0f, 3.0f), 2.0f);
    // 2^24 - 1 is the largest 24-bit value, and a float holds it exactly, so the top of the range
    // can be hit without rounding.
    EXPECT_EQ(Random::MapToRange((1u << 24) - 1, 2.0f, 3.0f), 3.0f);
    EXPECT_EQ(Random::MapToRange(0xFFFFFFFFu, -1.0f, 1.0f), 1.0f); // only the low 24 bits count
    Random random(3);
    for (int i = 0; i < 1000; ++i) {
        const float v = random.Range(3.0f, 1.0f); // reversed range
        ASSERT_GE(v, 1.0f);
        ASSERT_LE(v, 3.0f);
        const Vec2 p = random.InsideUnitCircle();
        ASSERT_LE(p.x * p.x + p.y * p.y, 1.0001f);
    }
}

} // namespace
} // namespace engine
