/*
 * Keeps started coroutines in active_ and resumes each from the pass that handles its kind of
 * wait. Start takes a pooled record, links it into the host's list and active_, and runs the
 * coroutine's first stretch at once. When a coroutine ends or is stopped, Finish empties its slot
 * in active_ without moving the others, so a pass can keep walking by index; Compact closes the
 * gaps after the pass. The record then goes back to the pool with a new generation, which tells
 * its next use from the last.
 */
#include "core/SequenceScheduler.h"

#include <memory>

#include "core/FramePool.h"

namespace engine {
namespace {
// Records are process-wide and never freed, so a handle held past its scheduler still reads safely.
struct RecordPool {
    // Owns the records through pointers, so their addresses stay put when this vector grows; the
    // free list only borrows them.
    std::vector<std::unique_ptr<SequenceRecord>> all;
    std::vector<SequenceRecord*> free;
};
RecordPool& Pool() {
    static RecordPool pool;
    return pool;
}

// Grows the pool by a block, so a climb to a new peak of live sequences allocates once per block.
void GrowRecords(RecordPool& p) {
    constexpr int kBlock = 64;
    // Room in the free list for every record, so that returning one never grows it.
    p.free.reserve(p.all.size() + kBlock);
    for (int i = 0; i < kBlock; ++i) {
        p.all.push_back(std::make_unique<SequenceRecord>());
        p.free.push_back(p.all.back().get());
    }
}
} // namespace

SequenceScheduler::SequenceScheduler(const SequenceClock& clock) : clock_(clock) {
    constexpr size_t kSequences = 1024;
    active_.reserve(kSequences);
    // The pool is shared, so only the first scheduler fills it, with 16 blocks of 64; a later one
    // finds 1024 records already there.
    RecordPool& p = Pool();
    while (p.all.size() < kSequences) GrowRecords(p);
    FramePool::Prewarm(4096);
}

SequenceRecord* SequenceScheduler::AcquireRecord() {
    RecordPool& p = Pool();
    if (p.free.empty()) GrowRecords(p);
    SequenceRecord* r = p.free.back();
    p.free.pop_back();
    r->live = true;
    r->done = r->running = r->stopRequested = false;
    r->wait = WaitKind::None;
    return r;
}

void SequenceScheduler::ReleaseRecord(SequenceRecord* r) {
    r->live = false;
    // Zero is skipped on wrap-around: 4294967295 goes to 1. A record therefore never has
    // generation 0, the default of waitForGeneration.
    if (++r->generation == 0) r->generation = 1;
    r->root = r->leaf = nullptr;
    r->until.Reset();
    r->waitFor = nullptr;
    r->scheduler = nullptr;
    Pool().free.push_back(r);
}

SequenceScheduler::~SequenceScheduler() { StopAll(); }

void SequenceScheduler::StopAll() {
    for (SequenceRecord* r : active_)
        if (r) Finish(r);
    active_.clear();
    activeCount_ = 0;
}

SequenceHandle SequenceScheduler::Start(SequenceHost& host, Sequence sequence) {
    if (!sequence) return {};
    SequenceRecord* r = AcquireRecord();
    r->scheduler = this;
    r->root = r->leaf = sequence.Release();
    r->root.promise().record = r;
    r->host = &host;
    r->hostPrev = nullptr;
    r->hostNext = host.head_;
    if (host.head_) host.head_->hostPrev = r;
    host.head_ = r;
    r->activeIndex = active_.size();
    active_.push_back(r);
    ++activeCount_;
    // The handle is made before the first resume, because the sequence may end inside it. With
    // generation 5, such an end leaves the record at 6 and this handle out of date; a handle made
    // afterwards would carry 6 and match the record's next user.
    SequenceHandle handle(r, r->generation);
    Resume(r);
    return handle;
}

// A null host marks a record already unlinked, so Finish can call this again after Stop has done
// so for a running sequence.
void SequenceScheduler::Unlink(SequenceRecord* r) {
    if (!r->host) return;
    if (r->hostPrev) r->hostPrev->hostNext = r->hostNext;
    else r->host->head_ = r->hostNext;
    if (r->hostNext) r->hostNext->hostPrev = r->hostPrev;
    r->host = nullptr;
    r->hostPrev = r->hostNext = nullptr;
}

void SequenceScheduler::Finish(SequenceRecord* r) {
    Unlink(r);
    SequenceScheduler* s = r->scheduler;
    if (s) {
        // Erasing here would shift the later records under a running pass and make their
        // activeIndex wrong.
        s->active_[r->activeIndex] = nullptr;
        s->needsCompaction_ = true;
        --s->activeCount_;
    }
    // Destroying the frame runs the destructors of its locals. The record returns to the pool only
    // after that, so a sequence started by one of them cannot be given this record.
    Sequence::Handle root = r->root;
    r->root = r->leaf = nullptr;
    r->done = true;
    // Destroying the outermost frame destroys the nested ones it holds.
    if (root) root.destroy();
    ReleaseRecord(r);
}

void SequenceScheduler::Stop(SequenceRecord* r) {
    if (!r || !r->live) return;
    // A coroutine that is executing cannot have its frame destroyed, so the stop is noted and
    // Resume finishes it once control comes back. It leaves the host's list right away.
    if (r->running) {
        r->stopRequested = true;
        Unlink(r);
        return;
    }
    Finish(r);
}

void SequenceScheduler::Stop(SequenceHandle& handle) {
    if (handle.IsRunning()) Stop(handle.record_);
    handle.Reset();
}

void SequenceScheduler::Resume(SequenceRecord* r) {
    Sequence::Handle h = r->leaf;
    // A guard whose flag went false abandons everything nested under it; the outermost such guard
    // wins, and the coroutine that awaited it resumes instead.
    Sequence::Handle abandon;
    for (Sequence::Handle p = h; p; p = p.promise().parent)
        if (p.promise().guard && !*p.promise().guard) abandon = p;
    if (abandon) {
        h = abandon.promise().parent;
        // Takes the abandoned sequence from its owner into a local, which goes at the end of this
        // block, before the awaiting coroutine resumes.
        Sequence dropped = std::move(*abandon.promise().guardOwner);
        r->leaf = h;
    }
    // Cleared before resuming, so that a wait set by the coroutine during the resume is kept.
    r->wait = WaitKind::None;
    r->running = true;
    if (h) h.resume();
    r->running = false;
    if (r->done || r->stopRequested) Finish(r);
}

// Timed and condition waits need a later frame than the one they began in, so a zero-second wait
// begun in frame 10 is due in frame 11 at the earliest. With resumeAt 2.0, a time of 1.9999995 is
// due, since adding the epsilon passes 2.0. A sequence wait has no frame test: a waiter later in
// the list goes on in the same pass that ended its target. A changed generation means that the
// target ended and its record was reused.
bool SequenceScheduler::Due(const SequenceRecord& r) const {
    switch (r.wait) {
    case WaitKind::NextFrame: return clock_.frame > r.waitFrame;
    case WaitKind::Seconds: return clock_.frame > r.waitFrame && clock_.time + kTimeEpsilon >= r.resumeAt;
    case WaitKind::Until: return clock_.frame > r.waitFrame && (!r.until || r.until());
    case WaitKind::Sequence:
        return !(r.waitFor && r.waitFor->live && r.waitFor->generation == r.waitForGeneration && !r.waitFor->done);
    default: return false;
    }
}

void SequenceScheduler::ResumeDue() {
    // The count is fixed up front: sequences started during the pass land past it, having already
    // run their first stretch in Start. Slots are read by index because such a start may
    // reallocate active_.
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        SequenceRecord* r = active_[i];
        if (r && !r->running && !r->done && Due(*r)) Resume(r);
    }
    Compact();
}

void SequenceScheduler::ResumeEndOfFrame() {
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        SequenceRecord* r = active_[i];
        // One visit per slot, so a sequence that waits for the end of the frame again during this
        // resume stays put until the next call.
        if (r && !r->running && r->wait == WaitKind::EndOfFrame) Resume(r);
    }
    Compact();
}

void SequenceScheduler::ResumePhysicsStep() {
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        SequenceRecord* r = active_[i];
        if (r && !r->running && r->wait == WaitKind::PhysicsStep && clock_.physicsSteps > r->waitStep) Resume(r);
    }
    Compact();
}

// Keeps the order and updates activeIndex, which Finish relies on: [A, null, B] becomes [A, B] and
// B's index goes from 2 to 1.
void SequenceScheduler::Compact() {
    if (!needsCompaction_) return;
    needsCompaction_ = false;
    size_t w = 0;
    for (size_t i = 0; i < active_.size(); ++i) {
        if (SequenceRecord* r = active_[i]) {
            r->activeIndex = w;
            active_[w++] = r;
        }
    }
    active_.resize(w);
}

} // namespace engine
