#pragma once
// Where the game keeps its files (preferences, saves): an explicit directory when one is given
// (a setting or the command line), else $XDG_DATA_HOME/breachline, else ~/.local/share/breachline.
#include <filesystem>
#include <functional>

namespace engine {

// Reads an environment variable; null when unset. Tests pass their own.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// The directory, not created. Empty (after logging why) when neither the override nor XDG_DATA_HOME
// nor HOME gives an absolute path. A relative XDG_DATA_HOME is ignored, as the XDG rules say.
std::filesystem::path ResolveDataDirectory(const std::filesystem::path& overridePath = {},
                                           const EnvironmentLookup& environment = {});

// Creates the directory and its parents; logs and returns false when it cannot.
bool EnsureDirectory(const std::filesystem::path& directory);

} // namespace engine
