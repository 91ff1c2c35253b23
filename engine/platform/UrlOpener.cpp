/*
 * Checks a link against a short list of rules and hands it to a spawner as an argument for
 * xdg-open. The spawner is a stored function, so the checks can be exercised without starting a
 * process. Success means that the program was started, not that the link was shown.
 */
#include "platform/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <thread>

#include "core/Log.h"

extern char** environ;

namespace engine {
namespace {
constexpr size_t kMaxUrlLength = 2048;

// `prefix` must be given in lower case, since only the characters of `s` are lowered.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}
} // namespace

UrlOpener::UrlOpener() : spawn_(&UrlOpener::SpawnDetached) {}

namespace {
// Not owned: an opener put here must outlive its use, until SetCurrent replaces it.
const UrlOpener* g_current = nullptr;
}

const UrlOpener& UrlOpener::Current() {
    static const UrlOpener real;
    return g_current ? *g_current : real;
}

void UrlOpener::SetCurrent(const UrlOpener* opener) { g_current = opener; }

bool UrlOpener::IsAllowed(std::string_view url) {
    if (url.empty() || url.size() > kMaxUrlLength) return false;
    for (char c : url) {
        const auto b = static_cast<unsigned char>(c);
        // Encoded links are plain ASCII; a backslash is read as a slash by some handlers.
        if (b <= 0x20 || b >= 0x7f || c == '\\') return false;
    }
    if (StartsWithNoCase(url, "https://")) {
        const std::string_view rest = url.substr(8);
        return !rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#' && rest.front() != '@';
    }
    if (StartsWithNoCase(url, "mailto:")) {
        const std::string_view rest = url.substr(7);
        // An address comes first; a link of only headers would let the handler pick the recipient.
        return !rest.empty() && rest.front() != '?' && rest.front() != '/';
    }
    return false;
}

bool UrlOpener::Open(std::string_view url) const {
    if (!IsAllowed(url)) {
        // The logged text is cut to 200 characters, because a link may be refused for its very
        // length.
        Log::WarningF("not opening link '{}': only https and mailto links are opened", url.substr(0, 200));
        return false;
    }
    // Calling an empty std::function throws, so a missing spawner is treated as a failed start.
    if (!spawn_ || !spawn_({"xdg-open", std::string(url)})) {
        Log::Warning("cannot start xdg-open to open a link");
        return false;
    }
    return true;
}

bool UrlOpener::SpawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow the strings in `argv`, which outlive the spawn call. The cast only
    // satisfies the char* signature.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    // A child that has exited stays a zombie until it is waited for. waitpid blocks, so it runs on
    // a detached thread, which holds its own copy of pid because the local is gone by then.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

} // namespace engine
