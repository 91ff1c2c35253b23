#pragma once
// Per-frame timings of a run, summarised at the end (--stats): median and 99th percentile of the
// frame time, of the update (everything but rendering) and of the render, and draw calls per frame.
// The sample buffer is allocated once; past its capacity the oldest samples are overwritten, so a
// long session reports its recent frames.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace engine {

struct FrameSample {
    float frameMs = 0.0f;  // wall time from this frame's start to the next one's
    float updateMs = 0.0f; // input, physics, hooks and sequences
    float renderMs = 0.0f; // building the draw list, drawing and presenting
    uint32_t drawCalls = 0;
};

struct FrameStatsSummary {
    uint64_t frames = 0;
    float frameMsMedian = 0, frameMsP99 = 0;
    float updateMsMedian = 0, updateMsP99 = 0;
    float renderMsMedian = 0, renderMsP99 = 0;
    float drawCallsMean = 0;
    uint32_t drawCallsMax = 0;
};

class FrameStats {
public:
    explicit FrameStats(size_t capacity = 1 << 15);

    void Add(const FrameSample& sample);
    uint64_t frames() const { return total_; }
    FrameStatsSummary Summarize() const;
    // name=value lines, one per figure.
    void Print(std::FILE* out) const;

private:
    std::vector<FrameSample> samples_;
    size_t next_ = 0;
    uint64_t total_ = 0;
};

} // namespace engine
