/*
 * Links nested coroutines into one chain and records what that chain waits for. Awaiting a
 * Sequence gives the child its parent's record and makes it the leaf; when it ends, control passes
 * straight back to the parent. Each wait stamps the shared record with the clock's current values.
 */
#include "core/Sequence.h"

#include "core/SequenceScheduler.h"

namespace engine {

bool SequenceHandle::IsRunning() const {
    // The generation must match too, so a handle reads as stopped once its record carries another
    // generation.
    return record_ && record_->live && record_->generation == generation_ && !record_->done;
}

std::coroutine_handle<> SequencePromise::FinalAwaiter::await_suspend(
    std::coroutine_handle<SequencePromise> h) noexcept {
    SequencePromise& p = h.promise();
    if (p.parent) {
        if (p.record) p.record->leaf = p.parent;
        return p.parent;
    }
    // Only the outermost coroutine, which has no parent, ends the chain.
    if (p.record) p.record->done = true;
    return std::noop_coroutine();
}

void SequencePromise::SetWait(WaitKind kind, float seconds) {
    SequenceRecord* r = record;
    if (!r) return;
    const SequenceClock& c = r->scheduler->Clock();
    r->leaf = Self();
    r->wait = kind;
    r->waitFrame = c.frame;
    r->waitStep = c.physicsSteps;
    // At time 10, a 0.5 s wait gives 10.5; kinds without seconds get the current time.
    r->resumeAt = c.time + static_cast<double>(seconds);
}

void SequencePromise::SetWaitUntil(InplaceFunction<bool()>&& condition) {
    SetWait(WaitKind::Until);
    if (record) record->until = std::move(condition);
}

void SequencePromise::SetWaitFor(SequenceRecord* other, uint32_t generation) {
    SetWait(WaitKind::Sequence);
    if (record) {
        record->waitFor = other;
        record->waitForGeneration = generation;
    }
}

std::coroutine_handle<> Sequence::await_suspend(Handle awaiting) noexcept {
    SequencePromise& child = handle_.promise();
    child.parent = awaiting;
    child.record = awaiting.promise().record;
    if (child.record) child.record->leaf = handle_;
    return handle_;
}

std::coroutine_handle<> Guarded::await_suspend(Sequence::Handle awaiting) noexcept {
    SequencePromise& child = inner_.Release().promise();
    inner_ = Sequence(child.Self());
    child.guard = keepRunning_;
    // Points into this awaiter, so emptying inner_ makes await_resume yield false.
    child.guardOwner = &inner_;
    return inner_.await_suspend(awaiting);
}

int SequenceHost::Count() const {
    int n = 0;
    for (SequenceRecord* r = head_; r; r = r->hostNext) ++n;
    return n;
}

// Ends only because Stop unlinks the head it is given.
void SequenceHost::StopAll() {
    while (head_) SequenceScheduler::Stop(head_);
}

} // namespace engine
