#pragma once
// One HTTP request at a time, blocking the calling thread (a background sender's), over libcurl.
// Only https endpoints are reached, plus plain http on the loopback interface (local test servers);
// redirects are not followed and the server's certificate is always checked.
#include <atomic>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct HttpResponse {
    long status = 0;    // the HTTP status; 0 when no answer arrived
    std::string body;   // at most kMaxResponseBytes of it
    std::string error;  // why no answer arrived (empty when status is set)
};

class HttpClient {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;
    static constexpr size_t kMaxResponseBytes = 64 * 1024;

    // https://host..., or http://127.0.0.1, http://localhost or http://[::1] with any port and path.
    static bool IsAllowedEndpoint(std::string_view url);

    // POSTs `body` as JSON. `timeoutSeconds` bounds the whole exchange; setting `abort` ends it early
    // (the response then says "aborted"). Header values are sent, never logged.
    static HttpResponse PostJson(std::string_view url, std::string_view body, const Headers& headers,
                                 double timeoutSeconds, const std::atomic<bool>* abort = nullptr);
};

} // namespace engine
