/*
 * Picks the directory for the game's files and, in a separate call, creates it. The lookup creates
 * nothing and reports failure as an empty path. EnsureDirectory refuses an empty path, so a caller
 * can pass one result straight to the other and check only the second.
 */
#include "platform/DataDirectory.h"

#include <cstdlib>
#include <system_error>

#include "core/Log.h"

namespace engine {
namespace {
constexpr const char* kGameFolder = "breachline";

std::filesystem::path AbsoluteFrom(const char* value) {
    if (!value || !*value) return {};
    std::filesystem::path p(value);
    return p.is_absolute() ? p : std::filesystem::path{};
}
} // namespace

std::filesystem::path ResolveDataDirectory(const std::filesystem::path& overridePath,
                                           const EnvironmentLookup& environment) {
    // A relative override is taken from the current working directory; if that cannot be resolved,
    // the override is used as given.
    if (!overridePath.empty()) {
        std::error_code ec;
        const auto absolute = std::filesystem::absolute(overridePath, ec);
        return (ec ? overridePath : absolute).lexically_normal();
    }
    const auto get = [&](const char* name) -> const char* {
        return environment ? environment(name) : std::getenv(name);
    };
    // The path is normalised, so "/data/./x" gives "/data/x/breachline". An unset, empty or
    // relative value falls through to HOME.
    if (auto xdg = AbsoluteFrom(get("XDG_DATA_HOME")); !xdg.empty()) return (xdg / kGameFolder).lexically_normal();
    if (auto home = AbsoluteFrom(get("HOME")); !home.empty())
        return (home / ".local" / "share" / kGameFolder).lexically_normal();
    Log::Error("no data directory: HOME is not set to an absolute path (set XDG_DATA_HOME or give a data "
               "directory)");
    return {};
}

bool EnsureDirectory(const std::filesystem::path& directory) {
    if (directory.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    // create_directories also returns false for a directory that already exists, so success is
    // judged by the error code and by what is at the path.
    if (ec || !std::filesystem::is_directory(directory)) {
        Log::ErrorF("cannot create directory '{}': {}", directory.string(),
                    ec ? ec.message() : "a file of that name is in the way");
        return false;
    }
    return true;
}

} // namespace engine
