/*
 * Tests the web helpers of Util: reading a status code from a line or from response headers,
 * splitting a query string, and running a request under a time limit. The parsing tests pair each
 * result with the log lines it leaves, caught by a LogCapture made fresh for the case. The timeout
 * tests hand a FakeRequest to a sequence in a headless world, step the frames, and count outcomes
 * and disposals through variables that outlive the request.
 */
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "core/Component.h"
#include "services/Util.h"
#include "support/HeadlessWorld.h"

using engine::GameObject;

namespace {

TEST(Web, ParseResponseCode) {
    struct Case {
        const char* line;
        int code;
        const char* error; // expected error line, or nullptr
    };
    // The line is split at single spaces and the second part is the code. Three parts are needed,
    // so "HTTP/1.1 200" fails although its code is readable. The whole part must be a number that
    // fits an int: 20x and 99999999999 are refused, +201 is accepted.
    for (Case c : {
             Case{"HTTP/1.1 200 OK", 200, nullptr},
             Case{"HTTP/1.1 404 Not Found", 404, nullptr},
             Case{"HTTP/1.1 +201 Created", 201, nullptr},
             Case{"HTTP/1.1 200", 0, "invalid response status: HTTP/1.1 200"},
             Case{"", 0, "invalid response status: "},
             Case{"HTTP/1.1 abc OK", 0, "invalid response code: abc"},
             Case{"HTTP/1.1 20x OK", 0, "invalid response code: 20x"},
             Case{"HTTP/1.1  200 OK", 0, "invalid response code: "}, // two spaces: an empty second part
             Case{"HTTP/1.1 99999999999 OK", 0, "invalid response code: 99999999999"},
         }) {
        LogCapture log;
        EXPECT_EQ(Util::ParseResponseCode(c.line), c.code) << c.line;
        if (!c.error) {
            EXPECT_TRUE(log.lines.empty()) << c.line;
            continue;
        }
        // An ASSERT, because the lines below index the first entry and must not run on an empty
        // log.
        ASSERT_EQ(log.lines.size(), 1u) << c.line;
        EXPECT_EQ(log.lines[0].first, engine::LogLevel::Error);
        EXPECT_EQ(log.lines[0].second, c.error);
    }
}

// A request whose state the test sets by hand, so that completion, error and headers can change
// between frames.
struct FakeRequest : WebRequest {
    bool done = false;
    std::string err;
    std::optional<Headers> headers;
    // Must point at the test's counter before the request is handed over, since Dispose()
    // dereferences it unchecked. The count lives outside because the sequence takes ownership of
    // the request.
    int* disposed = nullptr;

    bool isDone() const override { return done; }
    std::string_view error() const override { return err; }
    // Null stands for no headers at all, which is reported differently from a header map that
    // lacks STATUS.
    const Headers* responseHeaders() const override { return headers ? &*headers : nullptr; }
    void Dispose() override { ++*disposed; }
};

TEST(Web, GetResponseCodeReadsTheStatusHeader) {
    struct Case {
        std::optional<WebRequest::Headers> headers;
        int code;
        const char* error;
    };
    for (const Case& c : {
             Case{std::nullopt, 0, "no response headers."},
             Case{WebRequest::Headers{{"CONTENT-TYPE", "text/plain"}}, 0, "response headers has no STATUS."},
             Case{WebRequest::Headers{{"STATUS", "HTTP/1.1 503 Service Unavailable"}}, 503, nullptr},
         }) {
        int disposed = 0;
        FakeRequest request;
        request.headers = c.headers;
        request.disposed = &disposed;
        LogCapture log;
        EXPECT_EQ(Util::GetResponseCode(request), c.code);
        ASSERT_EQ(log.lines.size(), c.error ? 1u : 0u);
        if (c.error) {
            EXPECT_EQ(log.lines[0].second, c.error);
        }
    }
}

TEST(Web, ParseQueryString) {
    using Map = std::map<std::string, std::string>;
    struct Case {
        const char* uri;
        Map expected;
    };
    // A URI without a query gives an empty map, not an empty optional. A '|' separates pairs just
    // as '&' does, and a relative URI works without a host.
    for (const Case& c : {
             Case{"https://example.com/path?a=1&b=two", Map{{"a", "1"}, {"b", "two"}}},
             Case{"https://example.com/p?x.y=3#frag&z=4", Map{{"x.y", "3"}}}, // the fragment is not searched
             Case{"https://example.com?k=v", Map{{"k", "v"}}},
             Case{"https://example.com/p", Map{}},
             Case{"/relative?empty=&k=v%20w", Map{{"k", "v%20w"}}}, // values need a character; stay encoded
             Case{"https://example.com/p?a=1|b=2", Map{{"a", "1"}, {"b", "2"}}},
         }) {
        LogCapture log;
        const auto result = Util::ParseQueryString(c.uri);
        ASSERT_TRUE(result.has_value()) << c.uri;
        EXPECT_EQ(*result, c.expected) << c.uri;
        EXPECT_TRUE(log.lines.empty());
    }

    LogCapture log;
    // A repeated key rejects the whole query instead of keeping one of the two values.
    EXPECT_FALSE(Util::ParseQueryString("https://example.com/p?a=1&a=2").has_value());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].second.find("repeats the key 'a'"), std::string::npos);
}

// Adds nothing to Component; the tests just need one to start a sequence on.
class Host : public engine::Component {};

TEST(Web, TimeoutReportsTheOutcomeOnceAndDisposes) {
    struct Case {
        int doneAfterFrames; // -1: never
        bool withError;
        int successes, failures;
    };
    // At 0.1 s a frame, 49 frames are 4.9 s, just inside the five-second limit, so that row must
    // still succeed. With -1 no frame matches, and the 60 frames (6 s) run past the limit into a
    // failure.
    for (Case c : {Case{0, false, 1, 0}, Case{3, false, 1, 0}, Case{3, true, 0, 1}, Case{-1, false, 0, 1},
                   Case{49, false, 1, 0}}) {
        testing_support::HeadlessWorld world(0.1f);
        int disposed = 0, successes = 0, failures = 0;
        auto request = std::make_unique<FakeRequest>();
        // Kept because the unique_ptr is moved into the sequence. It is used just by finish(),
        // which runs at most once per case and before the outcome.
        FakeRequest* raw = request.get();
        raw->disposed = &disposed;
        auto finish = [&] {
            raw->done = true;
            if (c.withError) raw->err = "timed out upstream";
        };
        if (c.doneAfterFrames == 0) finish();
        world.Create()->AddComponent<Host>()->StartSequence(Util::WWWTimeout(
            std::move(request), [&](WebRequest&) { ++successes; }, [&](WebRequest&) { ++failures; }));
        for (int frame = 1; frame <= 60; ++frame) {
            world.Step();
            // Finishing after the Step means the sequence can notice it in the next frame at the
            // earliest.
            if (frame == c.doneAfterFrames) finish();
        }
        EXPECT_EQ(successes, c.successes) << c.doneAfterFrames;
        EXPECT_EQ(failures, c.failures) << c.doneAfterFrames;
        EXPECT_EQ(disposed, 1) << c.doneAfterFrames;
    }
}

TEST(Web, TimeoutGivesUpAfterFiveSecondsAndDisposesWhenStopped) {
    testing_support::HeadlessWorld world(0.1f);
    int disposed = 0, failures = 0;
    auto request = std::make_unique<FakeRequest>();
    request->disposed = &disposed;
    GameObject* host = world.Create();
    host->AddComponent<Host>()->StartSequence(
        Util::WWWTimeout(std::move(request), nullptr, [&](WebRequest&) { ++failures; }));
    world.Advance(4.9);
    EXPECT_EQ(failures, 0);
    // 4.9 + 0.2 = 5.1 s, so the two checks bracket the limit without depending on the exact frame.
    world.Advance(0.2);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(disposed, 1);

    // Stopped before the end (its host deactivated): no outcome, but the request is still released.
    auto second = std::make_unique<FakeRequest>();
    second->disposed = &disposed;
    host->GetComponent<Host>()->StartSequence(Util::WWWTimeout(std::move(second), nullptr, nullptr));
    world.Step();
    host->SetActive(false);
    // The counter is shared: one disposal from the first request, one from this. It rises on
    // deactivation itself, with no further Step.
    EXPECT_EQ(disposed, 2);
}

} // namespace
