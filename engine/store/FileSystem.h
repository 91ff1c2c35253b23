#pragma once
// The few file calls that saving goes through, behind one seam so that tests can make any of them
// fail (a full disk while writing, an I/O error while flushing, a rename refused) and check what is
// left on disk afterwards. Each call returns 0 (or a descriptor) on success and -errno on failure;
// nothing here throws or logs.
#include <cstddef>
#include <filesystem>
#include <string_view>

namespace engine {

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Creates (or truncates) a file for writing; the descriptor, or -errno.
    virtual int CreateForWrite(const std::filesystem::path& path, unsigned mode);
    // Writes the bytes, or as many as the call takes; the count written, or -errno.
    virtual long Write(int fd, const char* data, size_t size);
    // Flushes the file's data and metadata to the device.
    virtual int Flush(int fd);
    virtual int Close(int fd);
    virtual int Rename(const std::filesystem::path& from, const std::filesystem::path& to);
    // A second name for an existing file (the saved generation kept as the backup).
    virtual int Link(const std::filesystem::path& existing, const std::filesystem::path& newName);
    virtual int Remove(const std::filesystem::path& path);
    // Flushes a directory's entries, so that a rename inside it survives a power cut.
    virtual int FlushDirectory(const std::filesystem::path& directory);

    // The real calls. Never null.
    static FileSystem& Real();
    // What the writers use: Real() unless a test has put its own in place (null restores Real()).
    static FileSystem& Current();
    static void SetCurrent(FileSystem* fileSystem);
};

} // namespace engine
