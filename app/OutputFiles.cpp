/*
 * Tries the output destinations named in the options by creating and removing a temporary file at
 * each. CheckOutputFiles picks the probes, CanWrite tests one file, and CanWriteInto makes a
 * folder first and then tests a file inside it.
 */
#include "OutputFiles.h"

#include <cstring>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "store/DurableFile.h"
#include "store/FileSystem.h"

namespace {

namespace fs = std::filesystem;

// Opens the temporary a durable write of `target` would use, and removes it again.
bool CanWrite(const char* option, const fs::path& target, std::ostream& err) {
    std::error_code ec;
    if (fs::is_directory(target, ec)) {
        err << "breachline: " << option << " " << target.string() << ": is a folder, not a file\n";
        return false;
    }
    engine::FileSystem& files = engine::FileSystem::Current();
    // Probing the temporary's path leaves a file already at the target unopened and uncut.
    const fs::path probe = engine::DurableFile::TemporaryPath(target);
    const int fd = files.CreateForWrite(probe, 0644);
    if (fd < 0) {
        // The error number comes back negated, so -13 is printed as the text for error 13.
        err << "breachline: " << option << " " << target.string() << ": cannot be written (" << std::strerror(-fd)
            << ")\n";
        return false;
    }
    files.Close(fd);
    files.Remove(probe);
    return true;
}

bool CanWriteInto(const char* option, const fs::path& directory, std::ostream& err) {
    std::error_code ec;
    fs::create_directories(directory, ec);
    if (!fs::is_directory(directory)) {
        err << "breachline: " << option << " " << directory.string() << ": is not a folder that can be made"
            << (ec ? " (" + ec.message() + ")" : std::string()) << "\n";
        return false;
    }
    return CanWrite(option, directory / "probe.png", err);
}

} // namespace

bool CheckOutputFiles(const LaunchOptions& options, std::ostream& err) {
    bool ok = true;
    // The check stands to the left of && ok, so it still runs after an earlier failure and each
    // bad destination gets its own line.
    if (!options.reportFile.empty()) ok = CanWrite("--report", options.reportFile, err) && ok;
    if (!options.recordFile.empty()) ok = CanWrite("--record", options.recordFile, err) && ok;
    if (!options.screenshot.empty()) ok = CanWrite("--screenshot", options.screenshot, err) && ok;
    if (options.screenshotEvery > 0) ok = CanWriteInto("--screenshot-every", options.screenshotDir, err) && ok;
    if (!options.roomScreenshotDir.empty())
        ok = CanWriteInto("--room-screenshots", options.roomScreenshotDir, err) && ok;
    return ok;
}
