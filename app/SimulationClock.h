#pragma once
// Wall time of the simulation part of each frame: from the frame's input step to its render step
// (input, physics, hooks and sequences; not rendering, not the interface layout). Add it to the
// runtime before every other system so that its input hook runs first and its render hook before
// the interface and the renderer. Samples go into a buffer allocated once; past its capacity
// further frames are not sampled.
//
// With an allocation counter installed (the level benchmark counts every operator new), it also
// counts the heap allocations of each simulated frame after the first kWarmupFrames: apart, the
// frames between fights (a room transition), which build and tear down rooms, write the suspend
// record and offer perks; and apart again the frames of the level's end (or of no level at all),
// which compose the report and open the end menus.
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
        size_t levelEndFrames = 0;
        uint64_t levelEndAllocations = 0; // all of them, over those frames
        uint64_t levelEndAllocationsMax = 0;
    };
    // What a frame was, known for sure only at its end.
    enum class FrameKind { Play = 0, BetweenFights = 1, LevelEnd = 2 };
    static constexpr size_t kWarmupFrames = 600;
    // Total heap allocations of the process so far; null: not counted.
    static inline uint64_t (*allocationCounter)() = nullptr;
    // Called with true as each frame after the warm-up starts and with false as it ends, with what
    // the frame was (its kind so far at the start); the level benchmark records allocation sites in
    // between. Null: not called.
    static inline void (*warmFrameHook)(bool inFrame, FrameKind kind) = nullptr;
    // True while play is between fights; a frame for which it reads true at its start or its end
    // counts apart. Null: every frame is one of play.
    static inline bool (*betweenFights)() = nullptr;
    // True while the level is ending (or there is none); such a frame between fights counts as one
    // of the level's end. Null: none does.
    static inline bool (*levelEnding)() = nullptr;

    explicit SimulationClock(size_t capacity = size_t{1} << 18);

    void OnPollInput(engine::Runtime&) override;
    void OnRender(engine::Runtime&) override;

    // Forgets the samples so far (after a warm-up).
    void Clear() {
        samples_.clear();
        allocations_.clear();
        betweenAllocations_.clear();
        levelEndAllocations_.clear();
    }
    size_t frames() const { return samples_.size(); }
    // Sorts a copy of the samples.
    Summary Summarize() const;

private:
    std::vector<float> samples_;        // milliseconds
    std::vector<uint32_t> allocations_;        // per warm frame of play
    std::vector<uint32_t> betweenAllocations_; // per warm frame between fights
    std::vector<uint32_t> levelEndAllocations_; // per warm frame of the level's end
    FrameKind Kind(FrameKind atStart) const;
    int64_t startNs_ = 0;
    FrameKind startKind_ = FrameKind::Play;
    bool hooked_ = false; // the hook was told this frame started
    uint64_t startAllocations_ = 0;
};
