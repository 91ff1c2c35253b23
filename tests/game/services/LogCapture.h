#pragma once
// Collects the engine log lines written while it lives (for tests that run without a world).
#include <string>
#include <utility>
#include <vector>

#include "core/Log.h"

class LogCapture {
public:
    LogCapture() {
        engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
            lines.emplace_back(level, std::string(line));
        });
    }
    ~LogCapture() { engine::Log::SetSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::pair<engine::LogLevel, std::string>> lines;
};
