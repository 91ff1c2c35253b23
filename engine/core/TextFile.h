#pragma once
// Reading a whole file as bytes, for the loaders of content, scripts and recordings. Only regular
// files are read, opened without blocking (a FIFO or a device never stalls the start), and only up
// to a size no loader needs to pass.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// Larger than any content file, script or recording the game writes, by far.
inline constexpr size_t kMaxTextFileBytes = size_t{256} << 20;

// The file's contents, or nothing when it cannot be read. `why`, when given, then says why, worded
// to follow the file's name: "no such file", "is a folder, not a file", "is not a regular file",
// "cannot be read (Permission denied)", "is larger than 256 MiB".
std::optional<std::string> ReadTextFile(const std::filesystem::path& path, std::string* why = nullptr,
                                        size_t maxBytes = kMaxTextFileBytes);

// True when the reason given by ReadTextFile means the file is not there at all.
bool IsMissingFileReason(const std::string& why);

} // namespace engine
