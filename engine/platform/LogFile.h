#pragma once
// The run's log in the data directory: every line the engine log writes, whatever the terminal
// shows, in "breachline.log"; the previous run's log is kept beside it as "breachline.previous.log".
// Lines are flushed as they are written, so a run that ends abruptly keeps its log to the last line.
//
// While a LogFile is attached it is the log's sink (Log::SetSink); detaching (or destroying it)
// gives the sink back.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/Log.h"

namespace engine {

class LogFile {
public:
    static constexpr const char* kName = "breachline.log";
    static constexpr const char* kPreviousName = "breachline.previous.log";

    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Moves an earlier log aside, opens a fresh one in `directory` and attaches it. False (with
    // `error` set) when the file cannot be opened; the game then runs without a log file.
    bool Open(const std::filesystem::path& directory, std::string& error);
    void Close();
    bool isOpen() const { return file_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }

    void Write(LogLevel level, std::string_view line);

private:
    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
};

} // namespace engine
