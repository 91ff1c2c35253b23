#pragma once
// Where saves and the device id live: $XDG_DATA_HOME/breachline, else ~/.local/share/breachline.
#include <filesystem>
#include <string>

std::filesystem::path DefaultDataDirectory();
// Creates the folder if needed; false (with the reason) when it cannot be made or is not a folder.
bool EnsureDataDirectory(const std::filesystem::path& dir, std::string& whyNot);
