/*
 * Sends one JSON POST through libcurl and returns either a status with a body or an error text.
 * PostJson checks the endpoint before any libcurl call, then sets up a handle whose two callbacks
 * share a Transfer on its stack: OnData collects the body and OnProgress polls the abort flag. The
 * handle and header list belong to the call and are freed after the transfer, whether it succeeded
 * or not.
 */
#include "web/HttpClient.h"

#include <curl/curl.h>

#include <cctype>
#include <mutex>

namespace engine {
namespace {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

void GlobalInit() {
    static std::once_flag once;
    // curl_global_init must finish before other libcurl use, and call_once makes threads arriving
    // together wait for it.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    std::string body;
    bool truncated = false;
    const std::atomic<bool>* abort = nullptr;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // The body never grows past the limit, so this cannot wrap. With 65000 bytes held and 1000
    // arriving, 536 are kept and 464 dropped.
    const size_t room = HttpClient::kMaxResponseBytes - t->body.size();
    t->body.append(data, std::min(bytes, room));
    if (bytes > room) t->truncated = true;
    // Claims every byte even when some were dropped, because libcurl fails the transfer if the
    // count returned is smaller.
    return bytes;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* t = static_cast<Transfer*>(user);
    // A nonzero result makes libcurl stop with CURLE_ABORTED_BY_CALLBACK. The flag is seen at the
    // next progress call, not at once.
    return t->abort && t->abort->load() ? 1 : 0;
}

} // namespace

bool HttpClient::IsAllowedEndpoint(std::string_view url) {
    for (char c : url) {
        const auto b = static_cast<unsigned char>(c);
        // Refuses spaces, control bytes, non-ASCII bytes and backslashes. A zero byte is refused
        // too, so the C string made later is not cut short.
        if (b <= 0x20 || b >= 0x7f || c == '\\') return false;
    }
    if (StartsWithNoCase(url, "https://")) {
        const std::string_view rest = url.substr(8);
        return !rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#' &&
               rest.front() != '@';
    }
    if (!StartsWithNoCase(url, "http://")) return false;
    const std::string_view rest = url.substr(7);
    for (std::string_view host : {"127.0.0.1", "localhost", "[::1]"}) {
        if (!StartsWithNoCase(rest, host)) continue;
        const std::string_view after = rest.substr(host.size());
        if (after.empty() || after.front() == ':' || after.front() == '/') return true;
    }
    return false;
}

HttpResponse HttpClient::PostJson(std::string_view url, std::string_view body, const Headers& headers,
                                  double timeoutSeconds, const std::atomic<bool>* abort) {
    HttpResponse response;
    if (!IsAllowedEndpoint(url)) {
        response.error = "the endpoint is neither https nor a loopback address";
        return response;
    }
    GlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.error = "cannot start a transfer";
        return response;
    }
    // A string_view need not end in a zero byte, which CURLOPT_URL requires.
    const std::string target(url);
    Transfer transfer;
    transfer.abort = abort;
    curl_slist* list = curl_slist_append(nullptr, "Content-Type: application/json");
    for (const auto& [name, value] : headers) {
        // A header name or value cannot start another header.
        if (name.find_first_of(":\r\n") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
            continue;
        list = curl_slist_append(list, (name + ": " + value).c_str());
    }
    // 2.5 seconds become 2500. Anything under a millisecond becomes 0, which libcurl takes as no
    // overall limit.
    const long timeoutMs = static_cast<long>(timeoutSeconds * 1000.0);
    curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
    // A redirect answer comes back to the caller with its own 3xx status.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for timeouts, which do not suit a process with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl does not copy these bytes, so body must stay valid until the transfer returns. Its
    // size is given separately because it need not end in a zero byte.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // libcurl calls the progress function only when this is 0, so abort depends on it.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    const CURLcode code = curl_easy_perform(curl);
    // An HTTP error such as 404 also arrives here, with its status set and error empty. On a
    // failed transfer any partial body is discarded.
    if (code == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
        response.body = std::move(transfer.body);
    } else {
        response.error = code == CURLE_ABORTED_BY_CALLBACK ? "aborted" : curl_easy_strerror(code);
    }
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return response;
}

} // namespace engine
