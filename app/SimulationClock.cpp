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
    if (allocationCounter) {
        allocations_.reserve(capacity);
        betweenAllocations_.reserve(capacity);
        levelEndAllocations_.reserve(capacity);
    }
}

SimulationClock::FrameKind SimulationClock::Kind(FrameKind atStart) const {
    if (atStart == FrameKind::LevelEnd || (levelEnding && levelEnding())) return FrameKind::LevelEnd;
    if (atStart == FrameKind::BetweenFights || (betweenFights && betweenFights())) return FrameKind::BetweenFights;
    return FrameKind::Play;
}

void SimulationClock::OnPollInput(engine::Runtime&) {
    startKind_ = Kind(FrameKind::Play);
    if (allocationCounter) startAllocations_ = allocationCounter();
    startNs_ = NowNs();
    hooked_ = warmFrameHook && samples_.size() > kWarmupFrames;
    if (hooked_) warmFrameHook(true, startKind_);
}

void SimulationClock::OnRender(engine::Runtime&) {
    if (startNs_ == 0 || samples_.size() >= samples_.capacity()) return;
    const int64_t end = NowNs();
    const FrameKind kind = Kind(startKind_);
    if (hooked_) warmFrameHook(false, kind);
    hooked_ = false;
    const uint64_t allocations = allocationCounter ? allocationCounter() - startAllocations_ : 0;
    samples_.push_back(static_cast<float>(static_cast<double>(end - startNs_) / 1e6));
    std::vector<uint32_t>& counts = kind == FrameKind::LevelEnd        ? levelEndAllocations_
                                    : kind == FrameKind::BetweenFights ? betweenAllocations_
                                                                       : allocations_;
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
    s.levelEndFrames = levelEndAllocations_.size();
    for (uint32_t n : levelEndAllocations_) {
        s.levelEndAllocations += n;
        s.levelEndAllocationsMax = std::max<uint64_t>(s.levelEndAllocationsMax, n);
    }
    return s;
}
