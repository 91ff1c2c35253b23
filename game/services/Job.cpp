#include "services/Job.h"

#include <vector>

#include "core/Log.h"
#include "services/CoroutineManager.h"
#include "services/RecyclingAllocator.h"


// Jobs come and go with every state change of every enemy: their blocks (job and shared count
// together) are recycled.
std::shared_ptr<Job> Job::Make(engine::Sequence sequence, bool start) {
    auto job = std::allocate_shared<Job>(RecyclingAllocator<Job>(), Private{}, std::move(sequence));
    if (start) job->Start();
    return job;
}

void Job::Reserve(size_t count) {
    std::vector<std::shared_ptr<Job>> made;
    made.reserve(count);
    for (size_t i = 0; i < count; ++i) made.push_back(Make(engine::Sequence(), false));
    // Dropping them puts their blocks on the free list.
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
