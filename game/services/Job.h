#pragma once
// One timed sequence run on the shared host, so it keeps going while the object that started it is
// inactive, until it ends by itself or is killed. onComplete is called once at the end with
// jobWasKilled.
//
// Jobs are shared: the running sequence holds its job alive until it ends, so the starter may drop
// its pointer at any time.
#include <functional>
#include <memory>

#include "core/Sequence.h"

class Job : public std::enable_shared_from_this<Job> {
public:
    // Wraps `sequence`; with `start`, starts it at once.
    static std::shared_ptr<Job> Make(engine::Sequence sequence, bool start = true);
    // Sets aside the storage of `count` jobs at once (while a level is made), so that jobs started
    // in its fights take recycled blocks rather than the heap.
    static void Reserve(size_t count);

    // Starts the job: it waits one frame, then advances the sequence until it ends or is killed.
    // A job runs once; starting it again does nothing.
    void Start();
    // Ends the job at its next step without advancing the sequence again. Killed from inside its
    // own step, the step finishes first.
    void Kill();

    std::function<void(bool jobWasKilled)> onComplete;
    bool running = false;
    bool jobWasKilled = false;
    engine::Sequence coroutine;

private:
    struct Private {};

public:
    Job(Private, engine::Sequence sequence) : coroutine(std::move(sequence)) {}

private:
    static engine::Sequence Run(std::shared_ptr<Job> self);
    bool started_ = false;
};
