/*
 * Sends each line either to the calling thread's current capture or, without one, through the
 * shared counters, the sink and stderr in that order.
 */
#include "core/Log.h"

#include <cstdio>

namespace engine {
namespace {
struct LogState {
    Log::Sink sink;
    uint64_t errors = 0;
    uint64_t warnings = 0;
    bool echo = true;
    bool quiet = false;
};
LogState& State() {
    static LogState state;
    return state;
}
thread_local LogCapture* t_capture = nullptr;
} // namespace

// Captures on a thread nest as a stack: the newest takes the lines and its end brings back the one
// before, so they must end in reverse order.
LogCapture::LogCapture() : previous_(t_capture) { t_capture = this; }
LogCapture::~LogCapture() { t_capture = previous_; }

void Log::Write(LogLevel level, std::string_view line) {
    // A held line is not counted or echoed yet; that happens when WriteAll replays it outside a
    // capture.
    if (t_capture) {
        t_capture->lines_.emplace_back(level, std::string(line));
        return;
    }
    LogState& s = State();
    if (level == LogLevel::Error) ++s.errors;
    if (level == LogLevel::Warning) ++s.warnings;
    if (s.sink) s.sink(level, line);
    if (!s.echo || (s.quiet && level == LogLevel::Info)) return;
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
}

uint64_t Log::ErrorCount() { return State().errors; }
uint64_t Log::WarningCount() { return State().warnings; }
void Log::ResetCounts() {
    State().errors = 0;
    State().warnings = 0;
}
void Log::SetSink(Sink sink) { State().sink = std::move(sink); }
void Log::SetEcho(bool echo) { State().echo = echo; }
void Log::SetQuiet(bool quiet) { State().quiet = quiet; }

} // namespace engine
