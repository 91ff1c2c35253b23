#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of code that posts to a web service: it listens on
// a free port, answers each request with what the test's handler returns (after an optional delay,
// to make clients time out) and closes the connection. Nothing leaves the machine.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class LoopbackHttpServer {
public:
    struct Request {
        std::string method, path, body;
        std::vector<std::pair<std::string, std::string>> headers; // names in lower case
        std::string Header(const std::string& lowerName) const;
    };
    struct Response {
        int status = 200;
        std::string body;
        int delayMs = 0; // wait this long before answering (or until the server stops)
    };
    using Handler = std::function<Response(const Request&)>;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // "http://127.0.0.1:PORT" followed by `path`.
    std::string Url(const std::string& path = "/") const;
    // Every request received so far, in order.
    std::vector<Request> Requests() const;

private:
    void Serve();
    void Answer(int fd);

    Handler handler_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::thread thread_;
};

} // namespace testing_support
