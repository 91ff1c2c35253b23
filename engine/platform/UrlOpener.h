#pragma once
// Opens web and mail links in the desktop's handler (xdg-open). Only https and mailto links are
// passed on, as a single argument with no shell in between, so a link cannot run anything else.
// Whoever builds a link percent-encodes every value put into it (platform/UrlEncoding.h).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class UrlOpener {
public:
    // Starts a program: argv[0] is looked up on PATH. Returns false when it could not be started.
    using Spawner = std::function<bool(const std::vector<std::string>& argv)>;

    UrlOpener(); // spawns for real
    explicit UrlOpener(Spawner spawner) : spawn_(std::move(spawner)) {}

    // https://host... or mailto:address... with no whitespace, control or non-ASCII characters.
    static bool IsAllowed(std::string_view url);

    // False (with a warning) when the link is refused or the handler cannot be started.
    bool Open(std::string_view url) const;

    // The real spawner: posix_spawnp without a shell; the child is reaped in the background.
    static bool SpawnDetached(const std::vector<std::string>& argv);

    // The opener the game's buttons use: a real one unless a test has put its own in place (null
    // restores the real one).
    static const UrlOpener& Current();
    static void SetCurrent(const UrlOpener* opener);

private:
    Spawner spawn_;
};

} // namespace engine
