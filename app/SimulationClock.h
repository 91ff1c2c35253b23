#pragma once
// Wall time of the simulation part of each frame: from the frame's input step to its render step
// (input, physics, hooks and sequences; not rendering, not the interface layout). Add it to the
// runtime before every other system so that its input hook runs first and its render hook before
// the interface and the renderer. Samples go into a buffer allocated once; past its capacity
// further frames are not sampled.
//
// With an allocation counter installed (the level benchmark counts every operator new), it also
// counts the heap allocations of each simulated frame after the first kWarmupFrames: apart, the
// frames between fights (a room transition, the level's end, no level at all), which build and tear
// down rooms, write the suspend record and offer perks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/RuntimeSystem.h"

class SimulationClock : public engine::RuntimeSystem {
public:
    struct Summary {
        size_t frames = 0;
        double median = 0, p99 = 0, max = 0; // milliseconds
        // Allocation figures over the frames after the warm-up (with a counter only): frames of
        // play, then frames between fights.
        size_t warmFrames = 0;
        double allocationsMean = 0;
        uint64_t allocationsMax = 0;
        size_t framesAllocating = 0;
        size_t betweenFrames = 0;
        double betweenAllocationsMean = 0;
        uint64_t betweenAllocationsMax = 0;
    };
    static constexpr size_t kWarmupFrames = 600;
    // Total heap allocations of the process so far; null: not counted.
    static inline uint64_t (*allocationCounter)() = nullptr;
    // Called with true as each frame after the warm-up starts and with false as it ends, with whether
    // the frame counts as one between fights (known for sure only at its end); the level benchmark
    // records allocation sites in between. Null: not called.
    static inline void (*warmFrameHook)(bool inFrame, bool betweenFights) = nullptr;
    // True while play is between fights; a frame for which it reads true at its start or its end
    // counts apart. Null: every frame is one of play.
    static inline bool (*betweenFights)() = nullptr;

    explicit SimulationClock(size_t capacity = size_t{1} << 18);

    void OnPollInput(engine::Runtime&) override;
    void OnRender(engine::Runtime&) override;

    // Forgets the samples so far (after a warm-up).
    void Clear() {
        samples_.clear();
        allocations_.clear();
        betweenAllocations_.clear();
    }
    size_t frames() const { return samples_.size(); }
    // Sorts a copy of the samples.
    Summary Summarize() const;

private:
    std::vector<float> samples_;        // milliseconds
    std::vector<uint32_t> allocations_;        // per warm frame of play
    std::vector<uint32_t> betweenAllocations_; // per warm frame between fights
    int64_t startNs_ = 0;
    bool startedBetween_ = false;
    bool hooked_ = false; // the hook was told this frame started
    uint64_t startAllocations_ = 0;
};
