/*
 * Picks the per-user data folder from the environment, falling back to the working directory, and
 * creates a folder on request.
 */
#include "DataDirectory.h"

#include <cstdlib>
#include <system_error>

std::filesystem::path DefaultDataDirectory() {
    // XDG asks that relative values be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "breachline";
    // A relative or empty HOME is passed over too, so a value like "home/me" leads to the fallback
    // below.
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::filesystem::path(home) / ".local" / "share" / "breachline";
    return std::filesystem::current_path() / ".breachline";
}

bool EnsureDataDirectory(const std::filesystem::path& dir, std::string& whyNot) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        whyNot = ec.message();
        return false;
    }
    if (!std::filesystem::is_directory(dir, ec)) {
        whyNot = "not a folder";
        return false;
    }
    return true;
}
