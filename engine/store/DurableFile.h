#pragma once
// The one way the game writes a file it wants to keep: the bytes go to a temporary file beside the
// target, are flushed to the device, and the temporary is renamed over the target; then the directory
// is flushed so the rename itself survives a power cut. A reader therefore sees the old file or the
// new one, whole, never a mix; a write that fails leaves the old file exactly as it was and removes
// its temporary. Optionally the generation being replaced is kept as "<name>.bak".
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

struct DurableWriteOptions {
    bool keepBackup = false; // keep the replaced file as BackupPath(target)
    unsigned mode = 0644;    // permissions of a file that did not exist
};

// The three names a write touches, worked out once: a writer that saves the same file again and
// again passes them in and the successful write allocates nothing.
struct DurablePaths {
    std::filesystem::path target, temporary, directory;
    static DurablePaths For(const std::filesystem::path& target);
};

struct DurableWriteResult {
    bool ok = false;
    std::string error;   // why the write failed (it names the file, the step and the reason)
    std::string warning; // the write went through but something beside it did not (the backup)
    explicit operator bool() const { return ok; }
};

class DurableFile {
public:
    // Every call goes through FileSystem::Current(), so tests can inject faults at each step.
    static DurableWriteResult Write(const std::filesystem::path& target, std::string_view bytes,
                                    const DurableWriteOptions& options = {});
    static DurableWriteResult Write(const DurablePaths& paths, std::string_view bytes,
                                    const DurableWriteOptions& options = {});

    static std::filesystem::path BackupPath(const std::filesystem::path& target);
    // The temporary a write of this process uses: "<name>.<pid>.tmp" beside the target.
    static std::filesystem::path TemporaryPath(const std::filesystem::path& target);
    // Moves a file that cannot be read back out of the way, so that someone can still look at it:
    // "<name>.damaged-<UTC date>-<time>" beside it (a later one never overwrites an earlier one),
    // then flushes the directory. The new path, or empty with the reason in `why`.
    static std::filesystem::path SetAsideDamaged(const std::filesystem::path& file, std::string& why);
    // Removes the temporaries that writers killed mid-write left beside `target`. Only for a caller
    // that knows no other process is writing that file (it holds the file's lock).
    static void RemoveStaleTemporaries(const std::filesystem::path& target);
};

} // namespace engine
