#pragma once
// The typed key-value preference store: string keys holding an int, a float or a string, kept in
// memory and written to disk only when asked (Save). The file is JSON with a format version:
//
//   {"format": 1, "values": {"numCoins": {"type": "int", "value": 90}, ...}}
//
// Every save goes through the durable writer and keeps the previous generation as a backup. The text
// is composed on the caller's thread and written by the store's one background writer, so a save
// costs a frame a fraction of a millisecond and not the disk's flush; a save handed over while an
// older one still waits replaces it (the newest generation always wins). Flush waits for the writer,
// and the store's destruction does too before it gives up the lock. Loading
// is forgiving: a missing file is a fresh store; a damaged or unreadable one is kept aside under a
// dated name and the backup is loaded if it is sound (else a fresh store), with one warning line.
// One process at a time owns a data directory (a lock file); a second one loads the values but
// runs without saving.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "store/DurableFile.h"

namespace engine {

class PreferenceStore {
public:
    static constexpr int kFormatVersion = 1;
    static constexpr const char* kFileName = "prefs.json";
    static constexpr const char* kLockFileName = "prefs.lock";

    enum class Type : uint8_t { Int, Float, String };
    struct Value {
        Type type = Type::Int;
        int32_t i = 0;
        float f = 0;
        std::string s;
        bool operator==(const Value&) const = default;
    };
    using Values = std::map<std::string, Value, std::less<>>;

    // An in-memory store: it saves nowhere (Save succeeds and writes nothing) until Open.
    PreferenceStore() = default;
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // Takes the directory's lock and loads its file as described above. False when another process
    // holds the lock (the values are loaded all the same, and Save will not write).
    bool Open(const std::filesystem::path& dataDirectory);

    // A key holding another type than the one asked for reads as the default.
    int32_t GetInt(std::string_view key, int32_t defaultValue) const;
    float GetFloat(std::string_view key, float defaultValue) const;
    std::string GetString(std::string_view key, std::string_view defaultValue) const;
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }
    std::optional<Type> TypeOf(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    const Values& values() const { return values_; }

    // Hands the store's text to the background writer if anything changed since it was loaded or
    // last saved, and returns at once: true when the bytes are on their way (or nothing needed
    // writing), false in a store that may not save. A write that then fails logs one error line (on
    // the game's thread, at the next Save, Poll or Flush), leaves the file on disk exactly as it was,
    // and marks the store changed so that the next save tries again.
    bool Save();
    // Waits until every save handed over is on disk (or has failed). False when the newest one
    // failed, or when this store may not save anything it holds changed.
    bool Flush();
    // Save, then Flush: for callers that must know the file is durable before they go on.
    bool SaveAndFlush() { return Save() && Flush(); }
    // Writes the lines of finished background writes to the log; cheap when there are none.
    void Poll();
    // False in the second process on a data directory.
    bool canSave() const { return canSave_; }
    bool dirty() const { return dirty_; }
    const std::filesystem::path& file() const { return file_; }

    // The file's text for these values, and back. Parse leaves `out` alone and says why on failure.
    static std::string Serialize(const Values& values);
    static void SerializeInto(const Values& values, std::string& out);
    static bool Parse(std::string_view text, Values& out, std::string& why);
    // {key: {"type": ..., "value": ...}}, as the file holds them.
    static nlohmann::json ToJson(const Values& values);
    static const char* TypeName(Type type);

    // The store the game reads and writes through; an in-memory one until the app sets its own.
    static PreferenceStore& Current();
    static void SetCurrent(PreferenceStore* store);

private:
    // The background writer: one thread, at most one write pending behind the one under way.
    struct Writer {
        std::mutex mutex;
        std::condition_variable wake; // the thread: a pending write or the stop
        std::condition_variable idle; // the callers: a write finished
        std::thread thread;
        std::filesystem::path file;
        DurablePaths paths; // of file
        std::string pending;
        std::string bytes; // being written; kept for the next write
        bool hasPending = false;
        bool writing = false;
        bool stop = false;
        bool newestFailed = false; // the last finished write failed, and nothing newer finished since
        bool failedSincePoll = false;
        std::vector<std::pair<int, std::string>> lines; // (0 warning, 1 error), for the game's thread
    };
    void StartWriter();
    void StopWriter();
    static void WriterLoop(Writer& writer);

    Value& Slot(std::string_view key, bool& created);
    // Entries made ahead for keys first set in play (a tutorial step done mid-fight), each with
    // room for a long key, so that adding one allocates nothing.
    void MakeSpareEntries();
    void LoadFile();
    void Recover(const std::string& why);

    Values values_;
    std::vector<Values::node_type> spareEntries_;
    std::string saveBuffer_;
    std::filesystem::path file_; // empty: in memory only
    int lockFd_ = -1;
    bool canSave_ = true;
    bool dirty_ = false;
    std::unique_ptr<Writer> writer_;
};

} // namespace engine
