/*
 * Wraps the POSIX file calls in virtual methods that report failure as a negative errno value.
 * Opening, writing and flushing are retried when a signal interrupts them. Callers fetch the
 * active object through Current, which falls back to the one built by Real.
 */
#include "store/FileSystem.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {
// Not owned, so an installed object must outlive its use. The pointer has no lock and is also read
// from LatestFileWriter's thread, so change it while no writer is running.
FileSystem* g_current = nullptr;

// Falls back to EIO so that a failure is never returned as 0, which callers read as success.
int Fail() { return -(errno ? errno : EIO); }
} // namespace

int FileSystem::CreateForWrite(const std::filesystem::path& path, unsigned mode) {
    int fd;
    do {
        // O_TRUNC empties a leftover file of the same name, and O_CLOEXEC keeps the descriptor out
        // of programs started by exec.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? Fail() : fd;
}

// May return less than size; DurableFile::Write loops over the remainder.
long FileSystem::Write(int fd, const char* data, size_t size) {
    ssize_t n;
    do {
        n = ::write(fd, data, size);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? Fail() : static_cast<long>(n);
}

int FileSystem::Flush(int fd) {
    int r;
    do {
        r = ::fsync(fd);
    } while (r < 0 && errno == EINTR);
    return r < 0 ? Fail() : 0;
}

int FileSystem::Close(int fd) {
    // A close interrupted by a signal has still released the descriptor on Linux: never retry it.
    return ::close(fd) < 0 && errno != EINTR ? Fail() : 0;
}

int FileSystem::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::rename(from.c_str(), to.c_str()) < 0 ? Fail() : 0;
}

int FileSystem::Link(const std::filesystem::path& existing, const std::filesystem::path& newName) {
    return ::link(existing.c_str(), newName.c_str()) < 0 ? Fail() : 0;
}

int FileSystem::Remove(const std::filesystem::path& path) { return ::unlink(path.c_str()) < 0 ? Fail() : 0; }

int FileSystem::FlushDirectory(const std::filesystem::path& directory) {
    // A directory can be opened only for reading, which is enough for fsync.
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Fail();
    int r;
    do {
        r = ::fsync(fd);
    } while (r < 0 && errno == EINTR);
    // Taken before the close, which could overwrite errno.
    const int result = r < 0 ? Fail() : 0;
    ::close(fd);
    return result;
}

FileSystem& FileSystem::Real() {
    static FileSystem real;
    return real;
}

FileSystem& FileSystem::Current() { return g_current ? *g_current : Real(); }

void FileSystem::SetCurrent(FileSystem* fileSystem) { g_current = fileSystem; }

} // namespace engine
