#pragma once
// The events waiting to leave the game, in the order they happened, bounded and kept in a file of
// the data directory so that offline play loses nothing. One JSON object per line:
//
//   {"id": 7, "service": "analytics", "name": "LevelAttemptOver", "values": {...}, "time": "2026-...Z"}
//
// The game thread appends; a background thread writes the file (Flush) and takes out what a server
// accepted (Remove). Every operation is safe from any thread, and an append only takes a short lock:
// it never waits for the disk. Past the bounds the oldest events are dropped.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

struct AnalyticsRecord {
    uint64_t id = 0;         // unique within the queue file, increasing
    std::string service;     // "analytics" or "attribution"
    std::string name;
    nlohmann::json values;   // an object
    std::string time;        // UTC, "YYYY-MM-DDTHH:MM:SS.mmmZ"
    std::string line;        // the record as it is written to the file, without the newline

    nlohmann::json ToJson() const;
};

class AnalyticsQueue {
public:
    static constexpr const char* kFileName = "analytics-queue.jsonl";
    static constexpr size_t kMaxRecords = 2000;
    static constexpr size_t kMaxBytes = 512 * 1024;
    static constexpr size_t kMaxRecordBytes = 16 * 1024; // a larger event is refused, with a warning

    // `file` empty: kept in memory only.
    explicit AnalyticsQueue(std::filesystem::path file = {}, size_t maxRecords = kMaxRecords,
                            size_t maxBytes = kMaxBytes);

    // Reads the file left by an earlier run. Lines that do not hold a record are skipped with one
    // warning; a file past the bounds keeps its newest records.
    void Load();

    void Append(std::string_view service, std::string_view name, nlohmann::json values, std::string time);
    // The oldest `max` records of a service, copied.
    std::vector<AnalyticsRecord> Peek(std::string_view service, size_t max) const;
    // Takes out the records with these ids; how many there were.
    size_t Remove(const std::vector<uint64_t>& ids);
    void Clear();
    std::vector<AnalyticsRecord> Snapshot() const;
    size_t size() const;
    size_t bytes() const;
    // Records dropped at the bounds since the queue was made.
    uint64_t dropped() const;

    // Writes the file if the queue changed since the last write (durably: the old file or the new,
    // whole). False, with the reason in `error`, when the write failed; the records stay in memory and
    // the next flush tries again. It logs nothing, so that the sender's thread may call it.
    bool Flush(std::string* error = nullptr);
    bool dirty() const;
    const std::filesystem::path& file() const { return file_; }

    // Parses one line of the file; false when it is not a record.
    static bool ParseLine(std::string_view line, AnalyticsRecord& out);

private:
    void TrimLocked();
    void PushLocked(AnalyticsRecord record);

    const std::filesystem::path file_;
    const size_t maxRecords_, maxBytes_;
    mutable std::mutex mutex_;
    std::mutex writeMutex_; // one file write at a time
    std::deque<AnalyticsRecord> records_;
    size_t bytes_ = 0;
    uint64_t nextId_ = 1;
    uint64_t revision_ = 0, writtenRevision_ = 0;
    uint64_t dropped_ = 0;
};
