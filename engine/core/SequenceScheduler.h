#pragma once
// Runs started sequences: resumes each one when its wait is over, in the frame phase its wait
// belongs to, and destroys it when it ends or is stopped.
#include <cstdint>
#include <vector>

#include "core/Sequence.h"

namespace engine {

struct SequenceClock {
    double time = 0;          // game seconds
    uint64_t frame = 0;       // frames begun so far
    uint64_t physicsSteps = 0;
};

struct SequenceRecord {
    uint32_t generation = 1;
    bool live = false;
    bool running = false;       // being resumed right now
    bool stopRequested = false; // stop once the current resume returns
    bool done = false;
    SequenceScheduler* scheduler = nullptr;
    SequenceHost* host = nullptr;
    SequenceRecord* hostPrev = nullptr;
    SequenceRecord* hostNext = nullptr;
    size_t activeIndex = 0;
    Sequence::Handle root;
    Sequence::Handle leaf;

    WaitKind wait = WaitKind::None;
    double resumeAt = 0;
    uint64_t waitFrame = 0;
    uint64_t waitStep = 0;
    InplaceFunction<bool()> until;
    SequenceRecord* waitFor = nullptr;
    uint32_t waitForGeneration = 0;
};

class SequenceScheduler {
public:
    // Two waits closer than this count as due (game time is a sum of float frame times).
    static constexpr double kTimeEpsilon = 1e-6;

    // Sets aside records, frames and its list for a busy level's sequences, so that starting them in
    // play allocates nothing.
    explicit SequenceScheduler(const SequenceClock& clock);
    ~SequenceScheduler();
    SequenceScheduler(const SequenceScheduler&) = delete;
    SequenceScheduler& operator=(const SequenceScheduler&) = delete;

    SequenceHandle Start(SequenceHost& host, Sequence sequence);
    static void Stop(SequenceRecord* record);
    static void Stop(SequenceHandle& handle);

    // Frame phases.
    void ResumeDue();         // next-frame, seconds, condition and sequence waits
    void ResumeEndOfFrame();
    void ResumePhysicsStep();

    const SequenceClock& Clock() const { return clock_; }
    size_t ActiveCount() const { return activeCount_; }
    void StopAll();

private:
    friend struct SequencePromise;
    static SequenceRecord* AcquireRecord();
    static void ReleaseRecord(SequenceRecord* r);
    static void Unlink(SequenceRecord* r);
    static void Finish(SequenceRecord* r);
    void Resume(SequenceRecord* r);
    bool Due(const SequenceRecord& r) const;
    void Compact();

    const SequenceClock& clock_;
    std::vector<SequenceRecord*> active_;
    size_t activeCount_ = 0;
    bool needsCompaction_ = false;
};

} // namespace engine
