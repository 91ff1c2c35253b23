/*
 * Runs saves and removals of one file on a worker thread, through a single request slot guarded by
 * mutex_. Write and Remove overwrite the slot and wake Loop, which takes the request under the
 * lock, does the disk work unlocked and then records the outcome. The check for a running thread
 * takes no lock, so Open and Stop must not overlap the other calls.
 */
#include "store/LatestFileWriter.h"

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "store/FileSystem.h"

namespace engine {

void LatestFileWriter::Open(const std::filesystem::path& target, size_t reserve) {
    Stop();
    if (target.empty()) return;
    // Loop reads paths_ without the lock, so it may change only here, after Stop has ended the old
    // thread.
    paths_ = DurablePaths::For(target);
    pending_.reserve(reserve);
    writing_.reserve(reserve);
    newestFailed_ = false;
    thread_ = std::thread([this] { Loop(); });
}

void LatestFileWriter::Stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that the thread cannot miss it between testing its condition and
        // going to sleep.
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join(); // it finishes what is pending first
    stop_ = false;
}

void LatestFileWriter::Write(std::string& bytes) {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        // If an earlier write is still waiting, its bytes go back to the caller here and are never
        // written.
        pending_.swap(bytes);
        request_ = Request::Write;
    }
    wake_.notify_one();
}

void LatestFileWriter::Remove() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        // Replaces a waiting write as well; its bytes stay in pending_ but Loop ignores them.
        request_ = Request::Remove;
    }
    wake_.notify_one();
}

bool LatestFileWriter::Flush() {
    std::unique_lock lock(mutex_);
    // Both tests are needed: Loop clears request_ when it takes the work, and busy_ covers the
    // time until it finishes.
    idle_.wait(lock, [&] { return request_ == Request::None && !busy_; });
    return !newestFailed_;
}

std::string LatestFileWriter::TakeErrors() {
    std::string errors;
    std::lock_guard lock(mutex_);
    errors.swap(errors_);
    return errors;
}

void LatestFileWriter::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return request_ != Request::None || stop_; });
        // Testing the request rather than stop_ lets work that is still waiting finish before the
        // thread ends.
        if (request_ == Request::None) return; // stopped with nothing left to do
        const Request request = request_;
        request_ = Request::None;
        // After the swap only this thread uses writing_, so it can be read unlocked while Write
        // refills pending_.
        if (request == Request::Write) writing_.swap(pending_);
        busy_ = true;
        lock.unlock();
        std::string error;
        if (request == Request::Write) {
            DurableWriteResult result = DurableFile::Write(paths_, writing_);
            if (!result) error = std::move(result.error);
        } else {
            FileSystem& fs = FileSystem::Current();
            const int r = fs.Remove(paths_.target);
            // A file that is already missing counts as removed, not as a failure.
            if (r == 0) fs.FlushDirectory(paths_.directory);
            else if (r != -ENOENT)
                error = fmt::format("cannot remove '{}': {}", paths_.target.string(), std::strerror(-r));
        }
        lock.lock();
        busy_ = false;
        // Reflects just the latest request, so a later success clears an earlier failure; the text
        // stays in errors_ until taken.
        newestFailed_ = !error.empty();
        if (!error.empty()) errors_.append(error).push_back('\n');
        idle_.notify_all();
    }
}

} // namespace engine
