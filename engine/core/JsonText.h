#pragma once
// The one way the game reads JSON: content, settings, touch scripts, recordings and saved data all
// parse through here. Every failure becomes a reason with a line and column ("line 3 column 17:
// ..."): syntax errors, numbers too large for a double, nesting deeper than the loaders walk. A
// value quoted in a reason is shortened, never echoed whole.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Arrays and objects inside one another. The loaders walk documents recursively; no content file
// comes near this (a scene nests objects a few levels deep).
inline constexpr size_t kMaxJsonDepth = 128;

// Parses `text` into `out`. On failure `out` is left untouched and `why` reads "malformed JSON at
// line L column C: reason".
bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& why, size_t maxDepth = kMaxJsonDepth);

// Reads and parses a file (see ReadTextFile for which files are read). On failure `why` is worded to
// follow the file's name: "no such file", "is a folder, not a file", "malformed JSON at line ...".
bool ReadJsonFile(const std::filesystem::path& path, nlohmann::json& out, std::string& why,
                  size_t maxDepth = kMaxJsonDepth);

// `text` as it may be quoted in a message: at most `max` characters, cut with "..." (control
// characters shown as '?').
std::string ShortQuote(std::string_view text, size_t max = 40);

} // namespace engine
