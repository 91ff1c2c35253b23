#pragma once
// Keeps one file up to date from a background thread, so that a frame that saves it does not wait
// for the disk. Each write goes through the durable writer (temporary file, flushed, renamed over the
// target, directory flushed), so the file on disk is always one whole generation. Only the newest
// request counts: a write or a removal still waiting when a newer one arrives is dropped, and the
// file ends as the last request said. Flush waits for the thread; the destructor flushes.
//
// The caller's buffer is swapped with the writer's, never copied: Write hands the bytes over and
// gives an older buffer back (its capacity kept), so a caller that refills the same string each time
// allocates nothing once the buffers are large enough, and neither does the thread when its writes
// succeed.
//
// Failures are not logged from the thread: the game's thread takes them with TakeErrors (Write,
// Remove and Flush report whether the requests finished since the last call all went through).
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "store/DurableFile.h"

namespace engine {

class LatestFileWriter {
public:
    LatestFileWriter() = default;
    ~LatestFileWriter() { Stop(); }
    LatestFileWriter(const LatestFileWriter&) = delete;
    LatestFileWriter& operator=(const LatestFileWriter&) = delete;

    // Starts the thread for this file (after finishing every request for the previous one); an empty
    // path stops it. `reserve` bytes are set aside in each of the writer's buffers.
    void Open(const std::filesystem::path& target, size_t reserve = 4096);
    // Finishes what is pending, then ends the thread.
    void Stop();
    bool isOpen() const { return thread_.joinable(); }
    const std::filesystem::path& target() const { return paths_.target; }

    // Hands `bytes` to the thread; `bytes` comes back holding an older buffer (contents unspecified).
    void Write(std::string& bytes);
    // Removes the file (in order with the writes).
    void Remove();
    // Waits until every request so far is done; false if the newest one failed.
    bool Flush();
    // The reasons of the failed requests finished since the last call, one per line; empty if none.
    std::string TakeErrors();

private:
    enum class Request { None, Write, Remove };
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_; // the thread: a request, or the stop
    std::condition_variable idle_; // Flush: a request finished
    std::thread thread_;
    DurablePaths paths_;
    std::string pending_, writing_;
    Request request_ = Request::None;
    bool busy_ = false;
    bool stop_ = false;
    bool newestFailed_ = false;
    std::string errors_;
};

} // namespace engine
