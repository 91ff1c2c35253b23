/*
 * Times the analytics path in two stages and prints name=value lines. The first measures single
 * events through the manager, refused and then accepted, against hand-built JSON; the second fills
 * a file-backed queue and times its flush against a plain write of the same records. Both reduce
 * seven samples to a median, so one slow round does not move the result. The manager and
 * preference store are reached through process-wide pointers, which are set before the first event
 * and cleared at the end.
 */
#include "AnalyticsBench.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/AnalyticsConsent.h"
#include "services/AnalyticsManager.h"
#include "services/AnalyticsQueue.h"
#include "store/PreferenceStore.h"

namespace {
using Clock = std::chrono::steady_clock;

// Sorts its own copy, so the caller's samples keep their order. Seven samples give index 3, the
// true middle; an even count gives the upper of the two middle values.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Each round times the whole batch and divides by its size, so the clock reads are spread over all
// calls: 1000 calls in 500,000 ns give 500 ns. `calls` must be above zero.
template <typename F> double PerCallNs(int calls, F&& f) {
    std::vector<double> samples;
    for (int round = 0; round < 7; ++round) {
        const auto start = Clock::now();
        for (int i = 0; i < calls; ++i) f(i);
        samples.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() / calls);
    }
    return Median(samples);
}
} // namespace

void BenchAnalytics() {
    engine::PreferenceStore store;
    engine::PreferenceStore::SetCurrent(&store);
    AnalyticsQueue queue;
    AnalyticsManager::SetOutbox(&queue, nullptr);
    AnalyticsManager::clock = [] { return std::string("2026-01-01T00:00:00.000Z"); };
    constexpr int kCalls = 1000;

    AnalyticsConsent::Set(AnalyticsConsent::Answer::No);
    const double refused = PerCallNs(kCalls, [](int i) {
        AnalyticsManager::CustomEvent("onStartedRound", {{"nodeID", i}, {"duration", 0.5f}});
    });
    AnalyticsConsent::Set(AnalyticsConsent::Answer::Yes);
    const double queued = PerCallNs(kCalls, [](int i) {
        AnalyticsManager::CustomEvent("onStartedRound", {{"nodeID", i}, {"duration", 0.5f}});
    });
    // Printed at the end as the checksum, so the optimizer cannot discard the baseline's dumps.
    size_t sink = 0;
    const double baseline = PerCallNs(kCalls, [&sink](int i) {
        nlohmann::json values = {{"nodeID", i}, {"duration", 0.5f}, {"appVersion", BREACHLINE_VERSION}};
        nlohmann::json record = {{"id", i}, {"service", "analytics"}, {"name", "onStartedRound"},
                                 {"values", values}, {"time", "2026-01-01T00:00:00.000Z"}};
        sink += record.dump().size();
    });
    std::printf("analytics_event_queued_ns=%.0f\n", queued);
    std::printf("analytics_event_without_consent_ns=%.0f\n", refused);
    std::printf("analytics_event_baseline_json_ns=%.0f\n", baseline);
    std::printf("analytics_event_ratio=%.2f\n", queued / baseline);

    // A full queue file, written as the sender's thread writes it, beside a bare write and flush.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bench-analytics-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    AnalyticsQueue full(dir / AnalyticsQueue::kFileName);
    // Runs until the queue reports its first dropped record, which fills it without knowing its
    // limit here.
    for (int i = 0; full.dropped() == 0; ++i)
        full.Append("analytics", "onStartedRound", {{"nodeID", i}, {"pad", std::string(200, 'x')}}, "t");
    std::string bytes;
    for (const AnalyticsRecord& r : full.Snapshot()) bytes += r.line + "\n";
    std::vector<double> flushUs, bareUs;
    for (int round = 0; round < 7; ++round) {
        full.Append("analytics", "onStartedRound", {{"nodeID", round}}, "t"); // makes it dirty again
        auto start = Clock::now();
        full.Flush();
        flushUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        start = Clock::now();
        const int fd = open((dir / "bare").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            if (write(fd, bytes.data(), bytes.size()) < 0) std::fprintf(stderr, "bench-core: bare write failed\n");
            // Without this the bare figure would cover only the copy into the system's cache.
            fsync(fd);
            close(fd);
        }
        bareUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::filesystem::remove_all(dir);
    std::printf("analytics_queue_file_bytes=%zu\n", bytes.size());
    std::printf("analytics_queue_flush_us=%.0f\n", Median(flushUs));
    std::printf("analytics_queue_bare_write_us=%.0f\n", Median(bareUs));
    // The floor of 1 us keeps a tiny or zero divisor from inflating the ratio.
    std::printf("analytics_queue_flush_ratio=%.2f\n", Median(flushUs) / std::max(1.0, Median(bareUs)));
    std::printf("analytics_checksum=%zu\n", sink);

    // The queue and store are locals, so the static pointers to them must go before this function
    // returns.
    AnalyticsManager::SetOutbox(nullptr, nullptr);
    AnalyticsManager::clock = nullptr;
    AnalyticsManager::ClearRecentEvents();
    engine::PreferenceStore::SetCurrent(nullptr);
}
