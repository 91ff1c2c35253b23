/*
 * Times each frame from OnPollInput to OnRender and reduces the samples to a median, a 99th
 * percentile and a maximum. A nonzero startNs_ marks a frame as open, so a render without a
 * preceding input step records nothing. Allocation counts go to one of two lists, chosen when the
 * frame ends.
 */
#include "SimulationClock.h"

#include <algorithm>
#include <chrono>

namespace {
int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

SimulationClock::SimulationClock(size_t capacity) {
    samples_.reserve(capacity);
    // The counter has to be installed before construction: without this reserve both lists keep
    // capacity 0 and OnRender stores no counts.
    if (allocationCounter) {
        allocations_.reserve(capacity);
        betweenAllocations_.reserve(capacity);
    }
}

void SimulationClock::OnPollInput(engine::Runtime&) {
    startedBetween_ = betweenFights && betweenFights();
    if (allocationCounter) startAllocations_ = allocationCounter();
    startNs_ = NowNs();
    hooked_ = warmFrameHook && samples_.size() > kWarmupFrames;
    if (hooked_) warmFrameHook(true, startedBetween_);
}

void SimulationClock::OnRender(engine::Runtime&) {
    if (startNs_ == 0 || samples_.size() >= samples_.capacity()) return;
    // Read before the hook and the bookkeeping, so their time stays out of the sample.
    const int64_t end = NowNs();
    const bool between = startedBetween_ || (betweenFights && betweenFights());
    if (hooked_) warmFrameHook(false, between);
    hooked_ = false;
    const uint64_t allocations = allocationCounter ? allocationCounter() - startAllocations_ : 0;
    samples_.push_back(static_cast<float>(static_cast<double>(end - startNs_) / 1e6));
    std::vector<uint32_t>& counts = between ? betweenAllocations_ : allocations_;
    // The sample is already pushed, so the 601st frame is the first counted. The capacity test
    // keeps the list from reallocating.
    if (allocationCounter && samples_.size() > kWarmupFrames && counts.size() < counts.capacity())
        counts.push_back(static_cast<uint32_t>(allocations));
    startNs_ = 0;
}

SimulationClock::Summary SimulationClock::Summarize() const {
    Summary s;
    s.frames = samples_.size();
    if (samples_.empty()) return s;
    std::vector<float> sorted = samples_;
    std::sort(sorted.begin(), sorted.end());
    // Takes the element at index q * n, rounded down: with 10 samples, 0.5 picks index 5 and 0.99
    // index 9.
    const auto at = [&](double q) {
        return static_cast<double>(
            sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * static_cast<double>(sorted.size())))]);
    };
    s.median = at(0.5);
    s.p99 = at(0.99);
    s.max = sorted.back();
    s.warmFrames = allocations_.size();
    uint64_t total = 0;
    for (uint32_t n : allocations_) {
        total += n;
        s.allocationsMax = std::max<uint64_t>(s.allocationsMax, n);
        s.framesAllocating += n > 0 ? 1 : 0;
    }
    if (!allocations_.empty())
        s.allocationsMean = static_cast<double>(total) / static_cast<double>(allocations_.size());
    s.betweenFrames = betweenAllocations_.size();
    uint64_t between = 0;
    for (uint32_t n : betweenAllocations_) {
        between += n;
        s.betweenAllocationsMax = std::max<uint64_t>(s.betweenAllocationsMax, n);
    }
    if (!betweenAllocations_.empty())
        s.betweenAllocationsMean = static_cast<double>(between) / static_cast<double>(betweenAllocations_.size());
    return s;
}
