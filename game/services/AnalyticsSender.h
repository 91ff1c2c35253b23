#pragma once
// The background thread behind the analytics queue: it writes the queue file whenever the queue
// changed and, while sending is allowed, posts the queued events of each service to its endpoint in
// batches. A batch is
//
//   POST <endpoint>   {"events": [{"id", "service", "name", "values", "time"}, ...]}
//
// and the server answers 200 with {"accepted": [id, ...]} (those leave the queue) or 204 (the whole
// batch was taken). Anything else — a refusal, a timeout, no network, a garbled answer — takes
// nothing out and waits before the next try, twice as long each time up to a ceiling.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "services/AnalyticsQueue.h"
#include "web/HttpClient.h"

class AnalyticsSender {
public:
    struct Route {
        std::string service;  // the queue's records of this service go ...
        std::string endpoint; // ... here (empty: they are not sent)
        engine::HttpClient::Headers headers;
    };
    struct Options {
        size_t batchSize = 50;
        double timeoutSeconds = 15;      // one request, wall seconds
        double firstRetrySeconds = 5;    // wait after the first failure
        double maxRetrySeconds = 600;    // the longest wait between tries
        double idleWriteSeconds = 2;     // how long an append may wait before the file is written
    };
    struct Stats {
        uint64_t batchesSent = 0, eventsAccepted = 0, failures = 0;
        std::string lastError;
    };

    AnalyticsSender(AnalyticsQueue& queue, std::vector<Route> routes, Options options);
    AnalyticsSender(AnalyticsQueue& queue, std::vector<Route> routes) : AnalyticsSender(queue, std::move(routes), Options{}) {}
    ~AnalyticsSender();
    AnalyticsSender(const AnalyticsSender&) = delete;
    AnalyticsSender& operator=(const AnalyticsSender&) = delete;

    void Start();
    // Ends a request in flight, writes the queue file a last time and joins the thread.
    void Stop();
    // Sending follows the player's consent; the file is written either way.
    void SetSendingAllowed(bool allowed);
    // Something was queued: write it soon and try to send it.
    void Wake();

    // One pass on the calling thread, as the thread makes it: a batch per route whose wait is over.
    // Returns how many events were accepted.
    size_t SendOnce();
    Stats stats() const;
    // The thread never writes to the log itself (the log belongs to the game thread): its lines wait
    // here until the game thread writes them. Stop() writes what is left.
    void WritePendingLog();
    // Wall seconds before the next try of a route after its failures so far.
    double RetryDelay(int failures) const;

private:
    struct RouteState {
        Route route;
        int failures = 0;
        std::chrono::steady_clock::time_point nextTry{};
    };

    void Run();
    // Posts one batch; true when the server took all of it (and another may follow).
    bool SendBatch(RouteState& state, size_t& acceptedTotal);
    void FlushQueue();
    void Note(std::string line);

    AnalyticsQueue& queue_;
    const Options options_;
    std::vector<RouteState> routes_;
    std::atomic<bool> stop_{false}, sendingAllowed_{false};
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool woken_ = false;
    Stats stats_;
    std::vector<std::string> pendingLog_;
    std::string lastWriteError_;
    std::thread thread_;
};
