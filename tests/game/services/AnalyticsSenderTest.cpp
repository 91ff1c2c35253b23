// The sender against a web server of the test's own on the loopback interface: what it posts, and
// that exactly what the server did not accept stays queued.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/JsonText.h"
#include "services/AnalyticsSender.h"
#include "support/LoopbackHttpServer.h"

namespace {

using testing_support::LoopbackHttpServer;
using Response = LoopbackHttpServer::Response;

// Reads the ids from a posted batch, in order. A body that does not parse gives an empty list, so
// the comparisons in the tests fail instead of the server callback throwing.
std::vector<uint64_t> PostedIds(const LoopbackHttpServer::Request& request) {
    nlohmann::json body;
    std::string why;
    std::vector<uint64_t> ids;
    if (!engine::ParseJsonText(request.body, body, why)) return ids;
    for (const nlohmann::json& e : body["events"]) ids.push_back(e["id"].get<uint64_t>());
    return ids;
}

// The answer the sender expects: an object whose "accepted" array lists the ids the server has
// taken.
std::string AcceptAnswer(const std::vector<uint64_t>& ids) { return nlohmann::json({{"accepted", ids}}).dump(); }

std::vector<uint64_t> QueuedIds(const AnalyticsQueue& q) {
    std::vector<uint64_t> ids;
    for (const AnalyticsRecord& r : q.Snapshot()) ids.push_back(r.id);
    return ids;
}

// Options that keep the tests fast: batches of 4, so that six events need two posts, and no
// waiting before a retry or a file write.
AnalyticsSender::Options Quick() {
    AnalyticsSender::Options o;
    o.batchSize = 4;
    o.timeoutSeconds = 0.3;
    o.firstRetrySeconds = 0; // the tests try again at once
    o.idleWriteSeconds = 0;
    return o;
}

// In a fresh queue the ids follow the order of appending, so Fill(queue, 6) gives ids 1 to 6.
void Fill(AnalyticsQueue& q, int n, const char* service = "analytics") {
    for (int i = 0; i < n; ++i) q.Append(service, "event" + std::to_string(i), {{"i", i}}, "t");
}

TEST(AnalyticsSender, KeepsExactlyWhatTheServerDidNotAccept) {
    enum class Mode { AcceptAll, NoContent, Refuse, TimeOut, Half, Garbled, Foreign };
    struct Case {
        Mode mode;
        std::vector<uint64_t> left; // queued ids after one batch of 1..4 (of 6)
        bool failure;
    };
    const Case cases[] = {
        {Mode::AcceptAll, {5, 6}, false}, {Mode::NoContent, {5, 6}, false},
        {Mode::Refuse, {1, 2, 3, 4, 5, 6}, true}, {Mode::TimeOut, {1, 2, 3, 4, 5, 6}, true},
        {Mode::Half, {2, 4, 5, 6}, false},   {Mode::Garbled, {1, 2, 3, 4, 5, 6}, true},
        {Mode::Foreign, {1, 2, 3, 4, 5, 6}, true}, // ids it was not sent take nothing out
    };
    for (const Case& c : cases) {
        // Holding c by reference is fine here, since the server is destroyed at the end of each
        // round of the loop.
        LoopbackHttpServer server([&c](const LoopbackHttpServer::Request& r) -> Response {
            const std::vector<uint64_t> ids = PostedIds(r);
            switch (c.mode) {
            case Mode::AcceptAll: return {200, AcceptAnswer(ids)};
            case Mode::NoContent: return {204, ""};
            case Mode::Refuse: return {503, "{\"error\": \"busy\"}"};
            // The answer would accept everything, but it is delayed well past the 0.3 second
            // timeout, so the sender has to treat the batch as not accepted.
            case Mode::TimeOut: return {200, AcceptAnswer(ids), 1500};
            // Accepts the first and third id of the batch, 1 and 3, so 2 and 4 stay along with the
            // unsent 5 and 6. A partial answer does not count as a failure.
            case Mode::Half: return {200, AcceptAnswer({ids[0], ids[2]})};
            // Status 200 alone is not enough: without a readable list of ids nothing may leave the
            // queue.
            case Mode::Garbled: return {200, "<html>ok</html>"};
            case Mode::Foreign: return {200, AcceptAnswer({99, 100})};
            }
            return {};
        });
        AnalyticsQueue queue;
        Fill(queue, 6);
        AnalyticsSender sender(queue, {{"analytics", server.Url("/events"), {}}}, Quick());
        // A failure or a partial answer ends the pass after the first batch.
        sender.SendOnce();
        if (c.mode == Mode::AcceptAll || c.mode == Mode::NoContent) {
            // The pass goes on while the server takes batches: the rest went too.
            EXPECT_TRUE(queue.Snapshot().empty()) << static_cast<int>(c.mode);
            // Six events in batches of four make two posts, 1 to 4 and then 5 and 6.
            ASSERT_EQ(server.Requests().size(), 2u);
            EXPECT_EQ(PostedIds(server.Requests()[1]), (std::vector<uint64_t>{5, 6}));
        } else {
            EXPECT_EQ(QueuedIds(queue), c.left) << static_cast<int>(c.mode);
        }
        const auto requests = server.Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].path, "/events");
        EXPECT_EQ(requests[0].Header("content-type"), "application/json");
        // The first batch reaches the server in every mode, even when its answer is a refusal or
        // comes too late.
        EXPECT_EQ(PostedIds(requests[0]), (std::vector<uint64_t>{1, 2, 3, 4}));
        EXPECT_EQ(sender.stats().failures > 0, c.failure) << static_cast<int>(c.mode);
    }
}

TEST(AnalyticsSender, RoutesEachServiceWithItsHeadersAndBacksOff) {
    int calls = 0;
    LoopbackHttpServer server([&calls](const LoopbackHttpServer::Request& r) -> Response {
        ++calls;
        return r.path == "/attribution" ? Response{200, AcceptAnswer(PostedIds(r))} : Response{500, ""};
    });
    AnalyticsQueue queue;
    Fill(queue, 2, "analytics");
    Fill(queue, 2, "attribution");
    AnalyticsSender::Options options = Quick();
    // Unlike the zero wait of Quick, a minute is long enough that the second SendOnce below surely
    // falls inside it.
    options.firstRetrySeconds = 60;
    options.maxRetrySeconds = 200;
    AnalyticsSender sender(queue,
                           {{"analytics", server.Url("/analytics"), {}},
                            {"attribution", server.Url("/attribution"), {{"X-Developer-Key", "k3y"}}},
                            {"other", "", {}}},
                           options);
    sender.SendOnce();
    const auto requests = server.Requests();
    // A batch holds one service's events only, so the four queued events make two posts although
    // they would fit into one.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Header("x-developer-key"), "k3y");
    EXPECT_EQ(requests[0].Header("x-developer-key"), "");
    // One route's failure does not hold up the other: the attribution events were accepted and are
    // gone, and the refused analytics events stay.
    for (const AnalyticsRecord& r : queue.Snapshot()) EXPECT_EQ(r.service, "analytics");
    EXPECT_EQ(queue.size(), 2u);

    // The refused route waits before its next try; the delay doubles up to the ceiling.
    sender.SendOnce();
    EXPECT_EQ(calls, 2) << "no retry before the wait is over";
    EXPECT_DOUBLE_EQ(sender.RetryDelay(0), 0);
    EXPECT_DOUBLE_EQ(sender.RetryDelay(1), 60);
    EXPECT_DOUBLE_EQ(sender.RetryDelay(2), 120);
    // A third doubling step would give 240, which is cut to the ceiling of 200.
    EXPECT_DOUBLE_EQ(sender.RetryDelay(3), 200);
    // After many failures the delay still rests at the ceiling instead of growing out of range.
    EXPECT_DOUBLE_EQ(sender.RetryDelay(40), 200);
}

TEST(AnalyticsSender, EndpointsMustBeHttpsOrLoopback) {
    struct Case {
        const char* url;
        bool allowed;
    };
    // Plain http is allowed for loopback hosts only, and the whole host has to match:
    // 127.0.0.1.example.org merely begins like one. A URL without a host or with a line break in
    // it is turned down as well.
    for (const Case c : {Case{"https://collect.example.org/v1", true}, Case{"http://127.0.0.1:8080/e", true},
                         Case{"http://localhost/e", true}, Case{"http://collect.example.org/v1", false},
                         Case{"http://127.0.0.1.example.org/", false}, Case{"ftp://example.org", false},
                         Case{"https://", false}, Case{"https://a.example/\r\nX: y", false}, Case{"", false}})
        EXPECT_EQ(engine::HttpClient::IsAllowedEndpoint(c.url), c.allowed) << c.url;
    // PostJson applies the same rule itself. Status 0 means there was no HTTP answer, and the
    // reason is in error.
    const engine::HttpResponse refused = engine::HttpClient::PostJson("http://example.org/", "{}", {}, 1);
    EXPECT_EQ(refused.status, 0);
    EXPECT_FALSE(refused.error.empty());
}

TEST(AnalyticsSender, TheThreadWritesTheFileAndSendsOnlyWhenAllowed) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bl-analytics-thread-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    LoopbackHttpServer server([](const LoopbackHttpServer::Request& r) { return Response{200, AcceptAnswer(PostedIds(r))}; });
    AnalyticsQueue queue(dir / AnalyticsQueue::kFileName);
    AnalyticsSender sender(queue, {{"analytics", server.Url("/e"), {}}}, Quick());
    // Sending has not been allowed yet, so at first the thread may only write the queue to its
    // file.
    sender.Start();
    Fill(queue, 3);
    sender.Wake();
    // Polls for up to 400 * 10 ms, about 4 seconds, and returns as soon as the condition holds.
    // The thread works at its own pace, so a fixed sleep would be either slow or unreliable.
    const auto waitFor = [](const std::function<bool()>& done) {
        for (int i = 0; i < 400 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    };
    // The file existing is not enough; the queue must also be clean, which shows that its current
    // content has been written.
    EXPECT_TRUE(waitFor([&] { return std::filesystem::exists(dir / AnalyticsQueue::kFileName) && !queue.dirty(); }));
    EXPECT_TRUE(server.Requests().empty()) << "nothing is sent before the player agrees";
    EXPECT_EQ(queue.size(), 3u);

    sender.SetSendingAllowed(true);
    EXPECT_TRUE(waitFor([&] { return queue.size() == 0u; }));
    // An empty queue does not yet mean that the file is up to date, so the thread is stopped
    // before the file is read back.
    sender.Stop();
    AnalyticsQueue reread(dir / AnalyticsQueue::kFileName);
    reread.Load();
    EXPECT_EQ(reread.size(), 0u) << "what the server took is gone from the file too";
    std::filesystem::remove_all(dir);
}

} // namespace
