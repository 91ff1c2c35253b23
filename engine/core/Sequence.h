#pragma once
// Timed sequences: C++20 coroutines that wait in game seconds, for the next frame, for a condition,
// for the end of the frame, for the next physics step, or for another sequence.
//
//   Sequence Blink(Handle<Light> light) {
//       while (light) { light->Toggle(); co_await Wait::Seconds(0.5f); }
//   }
//   component.StartSequence(Blink(light));
//
// A started sequence belongs to a host (a component); it runs at once up to its first wait, is
// resumed by the runtime once its wait is over, and is destroyed when it ends or its host stops it.
// Awaiting an unstarted Sequence runs it as a nested step of the same chain. Frames come from
// FramePool.
#include <coroutine>
#include <cstdint>
#include <exception>

#include "core/FramePool.h"
#include "core/InplaceFunction.h"

namespace engine {

enum class WaitKind : uint8_t { None, NextFrame, Seconds, Until, EndOfFrame, PhysicsStep, Sequence };

struct SequenceRecord;
class SequenceHost;
class SequenceScheduler;

// A reference to a started sequence; reads as not running once it has ended or was stopped.
class SequenceHandle {
public:
    SequenceHandle() = default;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    void Reset() { record_ = nullptr, generation_ = 0; }
    // Waiting for another sequence: `co_await handle;` resumes once it has ended.
    bool await_ready() const noexcept { return !IsRunning(); }
    template <typename P> void await_suspend(std::coroutine_handle<P> h) const noexcept;
    void await_resume() const noexcept {}

private:
    friend class SequenceScheduler;
    friend struct SequencePromise;
    SequenceHandle(SequenceRecord* r, uint32_t g) : record_(r), generation_(g) {}
    SequenceRecord* record_ = nullptr;
    uint32_t generation_ = 0;
};

struct SequencePromise {
    SequenceRecord* record = nullptr;          // the started chain this coroutine runs in
    std::coroutine_handle<SequencePromise> parent; // the coroutine awaiting this one, if nested
    const bool* guard = nullptr;               // nested under a guard: abandoned once *guard is false
    class Sequence* guardOwner = nullptr;      // the guard's hold on this frame, emptied when abandoned

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<SequencePromise> h) noexcept;
        void await_resume() const noexcept {}
    };

    std::coroutine_handle<SequencePromise> Self() {
        return std::coroutine_handle<SequencePromise>::from_promise(*this);
    }
    class Sequence get_return_object();
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() const noexcept { std::terminate(); }

    static void* operator new(std::size_t size) { return FramePool::Allocate(size); }
    static void operator delete(void* p, std::size_t size) { FramePool::Free(p, size); }

    // Records what the chain now waits for (called by the wait awaiters).
    void SetWait(WaitKind kind, float seconds = 0);
    void SetWaitUntil(InplaceFunction<bool()>&& condition);
    void SetWaitFor(SequenceRecord* other, uint32_t generation);
};

class Sequence {
public:
    using promise_type = SequencePromise;
    using Handle = std::coroutine_handle<SequencePromise>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Sequence& operator=(Sequence&& other) noexcept {
        if (this != &other) {
            Destroy();
            handle_ = other.handle_;
            other.handle_ = nullptr;
        }
        return *this;
    }
    ~Sequence() { Destroy(); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

    // Awaiting a sequence runs it as a nested step; the awaiting coroutine resumes when it ends.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle awaiting) noexcept;
    void await_resume() const noexcept {}

    Handle Release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

private:
    void Destroy() {
        if (handle_) handle_.destroy();
        handle_ = nullptr;
    }
    Handle handle_;
};

inline Sequence SequencePromise::get_return_object() { return Sequence(Self()); }

// Runs `inner` as a nested step while `*keepRunning` stays true. When the flag is found false at a
// point where the chain would resume inside `inner`, `inner` is destroyed there without running
// further and the awaiting coroutine resumes with false. Yields true when `inner` ran to its end.
class Guarded {
public:
    Guarded(Sequence inner, const bool* keepRunning) : inner_(std::move(inner)), keepRunning_(keepRunning) {}
    bool await_ready() const noexcept { return !*keepRunning_ || !inner_; }
    std::coroutine_handle<> await_suspend(Sequence::Handle awaiting) noexcept;
    bool await_resume() const noexcept { return *keepRunning_ && static_cast<bool>(inner_); }

private:
    Sequence inner_;
    const bool* keepRunning_;
};

// The waits a sequence can await.
struct Wait {
    WaitKind kind = WaitKind::NextFrame;
    float seconds = 0;

    static constexpr Wait NextFrame() { return {WaitKind::NextFrame, 0}; }
    // Resumes in the first frame whose game time has reached the start time plus `s` (never the same
    // frame it started in).
    static constexpr Wait Seconds(float s) { return {WaitKind::Seconds, s}; }
    static constexpr Wait EndOfFrame() { return {WaitKind::EndOfFrame, 0}; }
    static constexpr Wait PhysicsStep() { return {WaitKind::PhysicsStep, 0}; }

    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept { h.promise().SetWait(kind, seconds); }
    void await_resume() const noexcept {}
};

// Waits until `condition` holds, checked once per frame from the next frame on.
class WaitUntil {
public:
    template <typename F> explicit WaitUntil(F&& condition) : condition_(std::forward<F>(condition)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) noexcept { h.promise().SetWaitUntil(std::move(condition_)); }
    void await_resume() const noexcept {}

private:
    InplaceFunction<bool()> condition_;
};

template <typename P> void SequenceHandle::await_suspend(std::coroutine_handle<P> h) const noexcept {
    h.promise().SetWaitFor(record_, generation_);
}

// The sequences a component hosts (an intrusive list, kept so that they stop with the host).
class SequenceHost {
public:
    SequenceHost() = default;
    SequenceHost(const SequenceHost&) = delete;
    SequenceHost& operator=(const SequenceHost&) = delete;
    ~SequenceHost() { StopAll(); }
    void StopAll();
    bool Empty() const { return head_ == nullptr; }
    int Count() const;

private:
    friend class SequenceScheduler;
    SequenceRecord* head_ = nullptr;
};

} // namespace engine
