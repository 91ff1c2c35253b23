/*
 * Keeps recent frame samples in a ring and turns them into medians, 99th percentiles and draw-call
 * figures on request. Add is a cheap write into memory reserved by the constructor; the costly
 * work is left to Summarize, which copies values out and leaves the ring untouched. The frame
 * count covers all samples added, while the other figures cover only those still held.
 */
#include "platform/FrameStats.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Nearest-rank percentile of `values` (reordered), p in [0, 100].
float Percentile(std::vector<float>& values, float p) {
    if (values.empty()) return 0.0f;
    // Ranks count from 1 and indices from 0. With 5 values, p = 50 gives ceil(2.5) = 3, so index
    // 2; p = 99 gives ceil(4.95) = 5, so index 4.
    const auto rank = static_cast<size_t>(std::ceil(p / 100.0f * static_cast<float>(values.size())));
    const size_t index = std::min(values.size() - 1, rank > 0 ? rank - 1 : 0);
    // Only the element at `index` has to land in its sorted place, which is cheaper than a full
    // sort.
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
    return values[index];
}

} // namespace

// The reserved capacity doubles as the ring's size. At least one slot is needed, or Add would
// index an empty vector and take a remainder by zero.
FrameStats::FrameStats(size_t capacity) { samples_.reserve(std::max<size_t>(capacity, 1)); }

void FrameStats::Add(const FrameSample& sample) {
    if (samples_.size() < samples_.capacity()) {
        samples_.push_back(sample);
    } else {
        // next_ stays 0 while the buffer fills, so the first overwrite hits the oldest sample.
        // With 4 slots, the fifth sample replaces index 0 and next_ becomes 1.
        samples_[next_] = sample;
        next_ = (next_ + 1) % samples_.size();
    }
    ++total_;
}

FrameStatsSummary FrameStats::Summarize() const {
    FrameStatsSummary s;
    s.frames = total_;
    if (samples_.empty()) return s;
    std::vector<float> values(samples_.size());
    const auto figure = [&](float FrameSample::*field, float& median, float& p99) {
        // The scratch buffer is refilled for each field; the second percentile can use the order
        // left by the first, since a rank does not depend on it.
        for (size_t i = 0; i < samples_.size(); ++i) values[i] = samples_[i].*field;
        median = Percentile(values, 50.0f);
        p99 = Percentile(values, 99.0f);
    };
    figure(&FrameSample::frameMs, s.frameMsMedian, s.frameMsP99);
    figure(&FrameSample::updateMs, s.updateMsMedian, s.updateMsP99);
    figure(&FrameSample::renderMs, s.renderMsMedian, s.renderMsP99);
    double calls = 0;
    for (const FrameSample& f : samples_) {
        calls += f.drawCalls;
        s.drawCallsMax = std::max(s.drawCallsMax, f.drawCalls);
    }
    s.drawCallsMean = static_cast<float>(calls / static_cast<double>(samples_.size()));
    return s;
}

void FrameStats::Print(std::FILE* out) const {
    const FrameStatsSummary s = Summarize();
    std::fprintf(out,
                 "frames=%llu\nframe_ms_median=%.3f\nframe_ms_p99=%.3f\nupdate_ms_median=%.3f\nupdate_ms_p99=%.3f\n"
                 "render_ms_median=%.3f\nrender_ms_p99=%.3f\ndraw_calls_per_frame=%.1f\ndraw_calls_max=%u\n",
                 static_cast<unsigned long long>(s.frames), s.frameMsMedian, s.frameMsP99, s.updateMsMedian,
                 s.updateMsP99, s.renderMsMedian, s.renderMsP99, s.drawCallsMean, s.drawCallsMax);
}

} // namespace engine
