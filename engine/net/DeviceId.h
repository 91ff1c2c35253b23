#pragma once
// The device's unique identifier: a random 128-bit id written as 32 lowercase hex digits, created on
// the first run and kept in a file of the data directory. It is not derived from any hardware
// serial, so it identifies an installation, not a phone.
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class DeviceId {
public:
    static constexpr const char* kFileName = "device-id";

    // Reads the id kept in `dataDir`, creating the directory and a new id when there is none. A file
    // that cannot be read or does not hold a valid id is replaced by a new id, with a warning. When
    // the file cannot be written the id is still returned (with a warning) but lasts only this run.
    static std::string LoadOrCreate(const std::filesystem::path& dataDir);

    // The id the game uses (what LoadOrCreate gave the app). Asked before it was set, a temporary id
    // is made up once, with a warning.
    static const std::string& Current();
    static void SetCurrent(std::string id);

    static std::string Generate();
    static bool IsValid(std::string_view id);
};

} // namespace engine
