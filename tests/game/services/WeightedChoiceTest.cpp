/*
 * Tests the weighted pick of Util, first by counting many seeded draws against the expected
 * shares, then with weights that are all zero, lists of unequal length and an empty list.
 */
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "math/Random.h"
#include "services/Util.h"

namespace {

TEST(WeightedChoice, PicksInProportionToTheWeights) {
    // A fixed seed on the shared generator makes the counts repeatable.
    engine::Random::Shared().InitState(1234);
    const std::vector<float> weights{1, 0, 3};
    const std::vector<std::string> choices{"one", "never", "three"};
    int ones = 0, threes = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string pick = Util::WeightedChoice(weights, choices);
        ASSERT_NE(pick, "never");
        (pick == "one" ? ones : threes)++;
    }
    // The share is 1 / (1 + 0 + 3) = 0.25. Over 4000 draws its standard deviation is about 0.007,
    // so 0.03 leaves ample room.
    EXPECT_NEAR(ones / 4000.0, 0.25, 0.03);
    EXPECT_NEAR(threes / 4000.0, 0.75, 0.03);
}

TEST(WeightedChoice, ZeroWeightsAndMismatchedLists) {
    engine::Random::Shared().InitState(7);
    const std::array<int, 3> choices{10, 20, 30};
    const std::vector<float> zeros{0, 0, 0};
    EXPECT_EQ(Util::WeightedChoice(zeros, choices), 10) << "nothing reaches the draw: the first choice";

    // The weight without a choice takes no part: the draw stays within [0, 1].
    const std::vector<float> extraWeight{0, 1, 5};
    const std::vector<int> twoChoices{1, 2};
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(Util::WeightedChoice(extraWeight, twoChoices), 2);

    LogCapture log;
    // With no choices the result is a default value, here 0, and one line is logged.
    EXPECT_EQ(Util::WeightedChoice(zeros, std::vector<int>{}), 0);
    EXPECT_EQ(log.lines.size(), 1u);
}

} // namespace
