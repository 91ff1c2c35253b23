#pragma once
// A wait object a timed sequence can `co_await`. Pooled waits share one wait between every holder, so
// a pool may drop its entry while callers still keep theirs; unpooled waits carry their own.
#include <memory>
#include <memory_resource>

#include "core/Sequence.h"

class PooledWait {
public:
    // A wait of its own, shared with nobody.
    static PooledWait Unpooled(engine::Wait wait);
    // A wait that every copy of the returned object shares.
    static PooledWait Shared(engine::Wait wait);
    // The same, its storage taken from `memory`, which must outlive every copy.
    static PooledWait Shared(engine::Wait wait, std::pmr::memory_resource* memory);

    const engine::Wait& wait() const { return shared_ ? *shared_ : own_; }
    engine::WaitKind kind() const { return wait().kind; }
    // Game seconds, for a wait of kind Seconds.
    float seconds() const { return wait().seconds; }
    bool pooled() const { return static_cast<bool>(shared_); }
    // True when both refer to the one shared wait (never for unpooled waits).
    bool SameObject(const PooledWait& other) const { return shared_ && shared_ == other.shared_; }

    bool await_ready() const noexcept { return false; }
    void await_suspend(engine::Sequence::Handle h) const noexcept { wait().await_suspend(h); }
    void await_resume() const noexcept {}

private:
    PooledWait() = default;
    std::shared_ptr<const engine::Wait> shared_;
    engine::Wait own_;
};
