#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/Log.h"

using engine::Log;
using engine::LogCapture;
using engine::LogLevel;

// Lines written on a worker thread under a capture reach the log only when handed over, in order,
// counted and seen by the sink as lines of the log's own thread.
TEST(LogCapture, WorkerLinesAreHeldAndWrittenInOrderOnTheLogsThread) {
    std::vector<std::pair<LogLevel, std::string>> seen;
    Log::SetSink([&](LogLevel level, std::string_view line) { seen.emplace_back(level, std::string(line)); });
    Log::SetEcho(false);
    Log::ResetCounts();

    LogCapture::Lines taken;
    std::thread worker([&] {
        LogCapture capture;
        Log::Warning("first");
        Log::Error("second");
        taken = capture.Take();
    });
    worker.join();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(Log::ErrorCount(), 0u);

    Log::WriteAll(taken);
    const std::vector<std::pair<LogLevel, std::string>> expected{{LogLevel::Warning, "first"},
                                                                  {LogLevel::Error, "second"}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(Log::ErrorCount(), 1u);

    // The worker's capture ended with it: this thread still writes straight through.
    Log::Info("third");
    EXPECT_EQ(seen.size(), 3u);
    Log::SetSink({});
    Log::SetEcho(true);
    Log::ResetCounts();
}
