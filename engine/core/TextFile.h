#pragma once
// Reading a whole file as bytes, for the loaders of content, scripts and recordings. Each caller
// words its own error, so this only says whether the file could be opened.
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// The file's contents, or nothing when it cannot be opened.
std::optional<std::string> ReadTextFile(const std::filesystem::path& path);

} // namespace engine
