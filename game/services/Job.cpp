#include "services/Job.h"

#include "core/Log.h"
#include "services/CoroutineManager.h"

namespace {

// Jobs come and go with every state change of every enemy: their blocks (job and shared count
// together) are kept on a free list and reused, so a warm game makes jobs without the heap.
template <typename T> struct RecyclingAllocator {
    using value_type = T;
    RecyclingAllocator() = default;
    template <typename U> RecyclingAllocator(const RecyclingAllocator<U>&) {}

    struct Node {
        Node* next;
    };
    static_assert(sizeof(T) >= sizeof(Node));
    static inline Node* free = nullptr;

    T* allocate(size_t n) {
        if (n == 1 && free) {
            Node* node = free;
            free = node->next;
            return reinterpret_cast<T*>(node);
        }
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) {
        if (n != 1) return std::allocator<T>().deallocate(p, n);
        Node* node = reinterpret_cast<Node*>(p);
        node->next = free;
        free = node;
    }
    template <typename U> bool operator==(const RecyclingAllocator<U>&) const { return true; }
};

} // namespace

std::shared_ptr<Job> Job::Make(engine::Sequence sequence, bool start) {
    auto job = std::allocate_shared<Job>(RecyclingAllocator<Job>(), Private{}, std::move(sequence));
    if (start) job->Start();
    return job;
}

void Job::Start() {
    if (started_) return;
    CoroutineManager* host = CoroutineManager::instance();
    if (!host) {
        engine::Log::Error("Job started with no running scene to host it");
        return;
    }
    started_ = true;
    running = true;
    host->StartSequence(Run(shared_from_this()));
}

void Job::Kill() {
    jobWasKilled = true;
    running = false;
}

engine::Sequence Job::Run(std::shared_ptr<Job> self) {
    co_await engine::Wait::NextFrame();
    if (self->running) {
        // The guard is checked each time the wrapped sequence would resume, so a kill takes effect
        // at its next step and never cuts a step short.
        const bool finished = co_await engine::Guarded(std::move(self->coroutine), &self->running);
        if (finished) self->running = false;
    }
    if (self->onComplete) self->onComplete(self->jobWasKilled);
}
