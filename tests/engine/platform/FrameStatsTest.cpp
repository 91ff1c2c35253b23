/*
 * Checks the median, 99th percentile, mean and maximum that FrameStats works out, and that a full
 * buffer drops its oldest samples.
 */
#include <gtest/gtest.h>

#include "platform/FrameStats.h"

using engine::FrameSample;
using engine::FrameStats;

namespace {

TEST(FrameStats, MedianAndP99OfEachFigure) {
    FrameStats stats;
    // Frame times 1..100 ms in shuffled order; update is half of it, render a tenth.
    for (int i = 0; i < 100; ++i) {
        // 37 shares no factor with 100, so i * 37 % 100 takes each value from 0 to 99 once: 1, 38,
        // 75 and so on after adding 1.
        const float ms = static_cast<float>((i * 37) % 100 + 1);
        stats.Add({ms, ms / 2, ms / 10, static_cast<uint32_t>(i % 2 ? 10 : 20)});
    }
    const auto s = stats.Summarize();
    EXPECT_EQ(s.frames, 100u);
    EXPECT_FLOAT_EQ(s.frameMsMedian, 50.0f);
    EXPECT_FLOAT_EQ(s.frameMsP99, 99.0f);
    EXPECT_FLOAT_EQ(s.updateMsMedian, 25.0f);
    EXPECT_FLOAT_EQ(s.renderMsP99, 9.9f);
    EXPECT_FLOAT_EQ(s.drawCallsMean, 15.0f);
    EXPECT_EQ(s.drawCallsMax, 20u);
}

TEST(FrameStats, KeepsTheMostRecentFramesWhenFull) {
    // With room for 4, the later 1 to 4 push out the four 100s, while frames still counts 8.
    FrameStats stats(4);
    for (float ms : {100.0f, 100.0f, 100.0f, 100.0f, 1.0f, 2.0f, 3.0f, 4.0f}) stats.Add({ms, 0, 0, 0});
    const auto s = stats.Summarize();
    EXPECT_EQ(s.frames, 8u);
    EXPECT_FLOAT_EQ(s.frameMsP99, 4.0f);
    EXPECT_EQ(FrameStats().Summarize().frameMsMedian, 0.0f) << "no frames, no figures";
}

} // namespace
