#pragma once
// The engine log. Every line goes to standard error (standard output is kept for what a command was
// asked to print). Errors are counted so that a run can report them, and a sink can observe lines
// (tests fail on error lines they did not expect).
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace engine {

enum class LogLevel : uint8_t { Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Write(LogLevel level, std::string_view line);
    // Lines taken from a capture, in order.
    static void WriteAll(const std::vector<std::pair<LogLevel, std::string>>& lines) {
        for (const auto& [level, line] : lines) Write(level, line);
    }
    static void Info(std::string_view line) { Write(LogLevel::Info, line); }
    static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
    static void Error(std::string_view line) { Write(LogLevel::Error, line); }

    // Formatted lines are composed in a buffer on the stack: one that fits (most do) allocates
    // nothing, so a line logged in play costs no heap.
    template <typename... Args> static void InfoF(fmt::format_string<Args...> f, Args&&... args) {
        WriteFormatted(LogLevel::Info, f, std::forward<Args>(args)...);
    }
    template <typename... Args> static void WarningF(fmt::format_string<Args...> f, Args&&... args) {
        WriteFormatted(LogLevel::Warning, f, std::forward<Args>(args)...);
    }
    template <typename... Args> static void ErrorF(fmt::format_string<Args...> f, Args&&... args) {
        WriteFormatted(LogLevel::Error, f, std::forward<Args>(args)...);
    }
    template <typename... Args>
    static void WriteFormatted(LogLevel level, fmt::format_string<Args...> f, Args&&... args) {
        fmt::basic_memory_buffer<char, 512> line;
        fmt::format_to(std::back_inserter(line), f, std::forward<Args>(args)...);
        Write(level, std::string_view(line.data(), line.size()));
    }

    // Number of error lines written since the start (or the last ResetCounts).
    static uint64_t ErrorCount();
    static uint64_t WarningCount();
    static void ResetCounts();

    // Replaces the sink that observes every line (empty restores none). Lines still reach stderr
    // unless echo is off.
    static void SetSink(Sink sink);
    static void SetEcho(bool echo);
    // Info lines are dropped when quiet (warnings and errors are always written).
    static void SetQuiet(bool quiet);
};

// Work moved to another thread keeps its lines: while a capture lives, what its thread writes is
// held in it. The thread hands them over with Take before the capture ends, and the log's own thread
// writes them with Log::WriteAll, counted and seen by the sink as if written there. Work split over
// threads thus logs exactly as it did on one.
class LogCapture {
public:
    using Lines = std::vector<std::pair<LogLevel, std::string>>;

    LogCapture();
    ~LogCapture(); // on the thread that made it
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    Lines Take() { return std::move(lines_); }

private:
    friend class Log;
    Lines lines_;
    LogCapture* previous_;
};

} // namespace engine
