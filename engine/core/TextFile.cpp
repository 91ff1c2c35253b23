/*
 * Opens the path, checks through the open descriptor that it is a regular file within the limit,
 * then reads until the end of the file. The reported size only sets the first buffer size; the
 * loop grows or trims the text to what was really read. Failures leave through Fail, which accepts
 * a null `why`.
 */
#include "core/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace engine {
namespace {

// IsMissingFileReason compares against this text, so both sides must use the same constant.
constexpr const char* kNoSuchFile = "no such file";

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::optional<std::string> Fail(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return std::nullopt;
}

} // namespace

std::optional<std::string> ReadTextFile(const std::filesystem::path& path, std::string* why, size_t maxBytes) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        // Copied at once, since later calls may overwrite errno. ENOTDIR counts as missing too: it
        // comes when a parent in the path is a file.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return Fail(why, kNoSuchFile);
        return Fail(why, fmt::format("cannot be read ({})", std::strerror(error)));
    }
    struct stat info {};
    // Asks about the open descriptor, so the answer holds for the file being read even if the path
    // is replaced meanwhile.
    if (::fstat(fd.get(), &info) != 0) return Fail(why, fmt::format("cannot be read ({})", std::strerror(errno)));
    if (S_ISDIR(info.st_mode)) return Fail(why, "is a folder, not a file");
    if (!S_ISREG(info.st_mode)) return Fail(why, "is not a regular file");
    if (static_cast<uint64_t>(info.st_size) > maxBytes)
        return Fail(why, fmt::format("is larger than {} MiB", maxBytes >> 20));
    std::string text;
    text.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    // The size may change under us: read until the end, within the limit.
    for (;;) {
        if (done == text.size()) {
            // The buffer is full at the limit. Reading one more byte tells a file of exactly
            // maxBytes, which is accepted, from a longer one.
            if (text.size() >= maxBytes) {
                char probe;
                const ssize_t more = ::read(fd.get(), &probe, 1);
                if (more > 0) return Fail(why, fmt::format("is larger than {} MiB", maxBytes >> 20));
                if (more == 0) break;
                if (errno == EINTR) continue;
                return Fail(why, fmt::format("cannot be read ({})", std::strerror(errno)));
            }
            // An empty buffer grows to 4096 bytes and a full one of 10000 to 20000, never past
            // maxBytes. Even a file of unchanged size gets here, as only a read of 0 proves the
            // end.
            text.resize(std::min(maxBytes, std::max<size_t>(4096, text.size() * 2)));
        }
        const ssize_t n = ::read(fd.get(), text.data() + done, text.size() - done);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(why, fmt::format("cannot be read ({})", std::strerror(errno)));
        }
        done += static_cast<size_t>(n);
    }
    text.resize(done);
    return text;
}

bool IsMissingFileReason(const std::string& why) { return why == kNoSuchFile; }

} // namespace engine
