/*
 * Keeps the queue file up to date and posts queued events to their routes from one background
 * thread. Run() flushes, makes a SendOnce() pass and sleeps until woken or a retry is due;
 * SendBatch() posts the oldest records of a service, removes those the server took and sets the
 * route's back-off. Statistics, the wake flag and the waiting log lines share mutex_; the stop and
 * consent flags are atomic, so a pass reads them without it.
 */
#include "services/AnalyticsSender.h"

#include <algorithm>
#include <cmath>

#include "core/JsonText.h"
#include <fmt/format.h>

#include "core/Log.h"

AnalyticsSender::AnalyticsSender(AnalyticsQueue& queue, std::vector<Route> routes, Options options)
    : queue_(queue), options_(options) {
    for (Route& r : routes) routes_.push_back(RouteState{std::move(r)});
}

AnalyticsSender::~AnalyticsSender() { Stop(); }

void AnalyticsSender::Start() {
    if (thread_.joinable()) return;
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
}

void AnalyticsSender::Stop() {
    if (!thread_.joinable()) return;
    {
        // stop_ is atomic, yet it is set under the mutex: otherwise the thread could test its wait
        // condition, miss the notification and sleep on, holding up the join.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    // Only after the join, because FlushQueue() uses lastWriteError_ without a lock.
    FlushQueue();
    WritePendingLog();
}

void AnalyticsSender::Note(std::string line) {
    std::lock_guard lock(mutex_);
    // Past 64 waiting lines, new ones are dropped until WritePendingLog() empties the list.
    if (pendingLog_.size() < 64) pendingLog_.push_back(std::move(line));
}

void AnalyticsSender::WritePendingLog() {
    std::vector<std::string> lines;
    {
        std::lock_guard lock(mutex_);
        if (pendingLog_.empty()) return;
        lines.swap(pendingLog_);
    }
    for (const std::string& line : lines) engine::Log::Info(line);
}

void AnalyticsSender::FlushQueue() {
    std::string error;
    if (queue_.Flush(&error)) {
        // Forgetting the error on success lets the same failure be noted again if it comes back
        // later.
        lastWriteError_.clear();
        return;
    }
    // Said once per kind of failure, not at every retry.
    if (error != lastWriteError_) Note("analytics queue not written: " + error);
    lastWriteError_ = error;
}

void AnalyticsSender::SetSendingAllowed(bool allowed) {
    sendingAllowed_ = allowed;
    Wake();
}

void AnalyticsSender::Wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wake_.notify_all();
}

AnalyticsSender::Stats AnalyticsSender::stats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

double AnalyticsSender::RetryDelay(int failures) const {
    if (failures <= 0) return 0;
    // With the default options the waits are 5, 10, 20 and so on; the eighth failure gives 5 * 2^7
    // = 640 s, cut to 600. The cap on the exponent keeps the power finite however long a server
    // stays away.
    const double delay = options_.firstRetrySeconds * std::pow(2.0, std::min(failures - 1, 30));
    return std::min(delay, options_.maxRetrySeconds);
}

void AnalyticsSender::Run() {
    using Clock = std::chrono::steady_clock;
    while (!stop_) {
        FlushQueue();
        if (sendingAllowed_) SendOnce();
        // Sleep until woken, until the earliest route may try again, or for a while.
        Clock::time_point until = Clock::now() + std::chrono::seconds(60);
        if (sendingAllowed_ && queue_.size() > 0)
            for (const RouteState& r : routes_)
                if (!r.route.endpoint.empty() && r.failures > 0) until = std::min(until, r.nextTry);
        std::unique_lock lock(mutex_);
        // A Wake() made during the flush or the sending has left woken_ set, so the wait then ends
        // at once.
        wake_.wait_until(lock, until, [this] { return stop_ || woken_; });
        if (woken_ && !stop_) {
            // Let a burst of events gather before the file is written again.
            woken_ = false;
            // woken_ is cleared before this wait, so a Wake() during it stays set and brings
            // another pass; only Stop() cuts the wait short.
            wake_.wait_for(lock, std::chrono::duration<double>(options_.idleWriteSeconds), [this] { return stop_.load(); });
        }
    }
}

size_t AnalyticsSender::SendOnce() {
    size_t accepted = 0;
    for (RouteState& r : routes_) {
        if (r.route.endpoint.empty() || stop_) continue;
        if (r.failures > 0 && std::chrono::steady_clock::now() < r.nextTry) continue;
        // Batches follow one another while the server takes them whole; after a partial answer the
        // rest waits for the next pass.
        bool more = true;
        while (more && !stop_) more = SendBatch(r, accepted);
    }
    // Writes the shorter queue at once: accepted events still in the file would be loaded and sent
    // again after a restart.
    if (accepted > 0) FlushQueue();
    return accepted;
}

bool AnalyticsSender::SendBatch(RouteState& state, size_t& acceptedTotal) {
    const std::vector<AnalyticsRecord> batch = queue_.Peek(state.route.service, options_.batchSize);
    if (batch.empty()) return false;
    std::string body = "{\"events\":[";
    for (size_t i = 0; i < batch.size(); ++i) {
        if (i) body += ',';
        body += batch[i].line;
    }
    body += "]}";
    const engine::HttpResponse response =
        engine::HttpClient::PostJson(state.route.endpoint, body, state.route.headers, options_.timeoutSeconds, &stop_);

    std::vector<uint64_t> accepted;
    std::string error;
    if (response.status == 204) {
        for (const AnalyticsRecord& r : batch) accepted.push_back(r.id);
    } else if (response.status == 200) {
        nlohmann::json answer;
        std::string why;
        if (!engine::ParseJsonText(response.body, answer, why, 8) || !answer.is_object() ||
            !answer.contains("accepted") || !answer["accepted"].is_array()) {
            error = "the server's answer has no list of accepted events";
        } else {
            for (const nlohmann::json& id : answer["accepted"]) {
                if (!id.is_number_unsigned()) continue;
                const uint64_t v = id.get<uint64_t>();
                // Only ids of this batch: an answer cannot take out what it was not sent.
                if (std::any_of(batch.begin(), batch.end(), [v](const AnalyticsRecord& r) { return r.id == v; }))
                    accepted.push_back(v);
            }
        }
    } else if (response.status != 0) {
        error = "the server answered " + std::to_string(response.status);
    } else {
        error = response.error;
    }

    // Can be fewer than the ids listed, since the queue may drop old records at its bounds while
    // the request runs.
    const size_t removed = accepted.empty() ? 0 : queue_.Remove(accepted);
    std::unique_lock lock(mutex_);
    ++stats_.batchesSent;
    stats_.eventsAccepted += removed;
    // A 204 counts as success even when nothing was left to remove. A 200 that took nothing out
    // backs off like an error, or the next pass would post the same batch without a wait.
    if (!error.empty() || (removed == 0 && response.status != 204)) {
        if (error.empty()) error = "the server accepted none of the batch";
        ++stats_.failures;
        stats_.lastError = error;
        ++state.failures;
        state.nextTry = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(RetryDelay(state.failures)));
        // Pushed directly, because Note() would lock mutex_ a second time. A request cut off by
        // Stop() leaves no line.
        if (!stop_ && pendingLog_.size() < 64)
            pendingLog_.push_back(fmt::format("analytics: {} events for {} not sent ({}); next try in {:.0f} s",
                                              batch.size(), state.route.service, error, RetryDelay(state.failures)));
        acceptedTotal += removed;
        return false;
    }
    state.failures = 0;
    acceptedTotal += removed;
    // With 30 of 50 taken, the failures are reset but the other 20 wait for the next pass.
    return removed == batch.size();
}
