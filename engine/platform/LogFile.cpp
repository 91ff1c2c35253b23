/*
 * Copies engine log lines to a file through a sink that points back at this object. Open moves the
 * old file aside, opens the new one and only then installs the sink; Close removes the sink before
 * it closes the file.
 */
#include "platform/LogFile.h"

#include <cerrno>
#include <system_error>

namespace engine {

LogFile::~LogFile() { Close(); }

bool LogFile::Open(const std::filesystem::path& directory, std::string& error) {
    Close();
    path_ = directory / kName;
    std::error_code ec;
    if (std::filesystem::exists(path_, ec)) {
        std::filesystem::rename(path_, directory / kPreviousName, ec);
        // After a failed rename `error` holds text even if Open goes on to return true.
        if (ec) {
            error = "cannot keep the previous log " + path_.string() + ": " + ec.message();
            // Not fatal: the fresh log replaces it.
        }
    }
    file_ = std::fopen(path_.c_str(), "w");
    if (!file_) {
        error = "cannot write the log " + path_.string() + ": " + std::error_code(errno, std::generic_category()).message();
        return false;
    }
    // Line buffering passes text on at each newline; it has to be set before the first write to
    // the stream.
    std::setvbuf(file_, nullptr, _IOLBF, 1 << 14);
    Log::SetSink([this](LogLevel level, std::string_view line) { Write(level, line); });
    return true;
}

void LogFile::Close() {
    if (!file_) return;
    Log::SetSink({});
    std::fclose(file_);
    file_ = nullptr;
}

void LogFile::Write(LogLevel level, std::string_view line) {
    if (!file_) return;
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    // A string_view need not end in a null character, so the length is passed as the precision.
    std::fprintf(file_, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
}

} // namespace engine
