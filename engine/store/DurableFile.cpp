/*
 * Replaces files so that a crash or a failed step leaves a whole file under the target name. Write
 * creates a temporary, fills, flushes and closes it, optionally links the old file as a backup,
 * renames the temporary into place and flushes the directory; the order of these steps is what
 * gives the guarantee. Failures come back as text in the result, with a failed backup reported
 * just as a warning. The remaining methods build the related names, clear leftover temporaries and
 * move damaged files aside.
 */
#include "store/DurableFile.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fmt/format.h>
#include <unistd.h>

#include "store/FileSystem.h"

namespace engine {
namespace {

// FileSystem returns -errno, so the sign is turned back for strerror.
std::string Reason(int negativeErrno) { return std::strerror(-negativeErrno); }

std::string Failure(const std::filesystem::path& target, const char* step, int negativeErrno) {
    return fmt::format("cannot save '{}': {} ({})", target.string(), Reason(negativeErrno), step);
}

// Keeps the file that is about to be replaced as the backup: a second name for the same bytes,
// put in place by a rename so that the old backup is never half replaced.
std::string KeepBackup(FileSystem& fs, const std::filesystem::path& target) {
    const std::filesystem::path backup = DurableFile::BackupPath(target);
    std::filesystem::path staged = backup;
    staged += ".new";
    // A link cannot be made over an existing name, so a staged file left by an interrupted run
    // would block every later backup.
    fs.Remove(staged);
    // Linking leaves the target in place, so there is no moment without a file under its name.
    int r = fs.Link(target, staged);
    if (r == -ENOENT) return {}; // nothing saved yet: nothing to keep
    if (r == -EPERM || r == -EXDEV || r == -EOPNOTSUPP || r == -EMLINK) {
        // A file system without hard links: copy the old bytes instead.
        std::ifstream in(target, std::ios::binary);
        const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A failed open sets failbit without eofbit, which this catches before an empty string
        // could replace the good backup.
        if (!in.good() && !in.eof()) return fmt::format("cannot keep a backup of '{}': it cannot be read", target.string());
        // Default options leave keepBackup off, so this nested write does not come back here.
        const DurableWriteResult copied = DurableFile::Write(backup, old);
        return copied ? std::string() : copied.error;
    }
    if (r == 0) r = fs.Rename(staged, backup);
    if (r != 0) {
        fs.Remove(staged);
        return fmt::format("cannot keep a backup of '{}': {}", target.string(), Reason(r));
    }
    return {};
}

} // namespace

std::filesystem::path DurableFile::BackupPath(const std::filesystem::path& target) {
    std::filesystem::path p = target;
    p += ".bak";
    return p;
}

std::filesystem::path DurableFile::SetAsideDamaged(const std::filesystem::path& file, std::string& why) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    const std::string stamp = fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", tm.tm_year + 1900, tm.tm_mon + 1,
                                          tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    std::filesystem::path target = file;
    target += ".damaged-" + stamp;
    std::error_code ec;
    // Handles several files set aside within one second: the plain stamp is tried first, then the
    // suffixes -2, -3 and so on. symlink_status does not follow links, so a dangling link also
    // counts as a taken name.
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(target, ec)) && n < 100; ++n) {
        target = file;
        target += fmt::format(".damaged-{}-{}", stamp, n);
    }
    FileSystem& fs = FileSystem::Current();
    if (const int r = fs.Rename(file, target); r != 0) {
        why = Reason(r);
        return {};
    }
    fs.FlushDirectory(file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path());
    return target;
}

std::filesystem::path DurableFile::TemporaryPath(const std::filesystem::path& target) {
    std::filesystem::path p = target;
    // The process id keeps two processes from writing into one temporary. Writes to the same
    // target within one process share the name and must not overlap.
    p += fmt::format(".{}.tmp", static_cast<long>(::getpid()));
    return p;
}

void DurableFile::RemoveStaleTemporaries(const std::filesystem::path& target) {
    const std::string prefix = target.filename().string() + ".";
    std::error_code ec;
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The part between the prefix and ".tmp" must be digits and not empty. For "a.json" this
        // matches "a.json.123.tmp" but not "a.json.bak.123.tmp", which belongs to the backup. This
        // process's own temporary matches too, so no write to the target may be running.
        if (name.size() > prefix.size() + 4 && name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - 4, 4, ".tmp") == 0 &&
            name.find_first_not_of("0123456789", prefix.size()) == name.size() - 4)
            FileSystem::Current().Remove(it->path());
    }
}

DurablePaths DurablePaths::For(const std::filesystem::path& target) {
    // A bare file name has no parent, and the directory flush needs something to open, hence ".".
    return {target, DurableFile::TemporaryPath(target),
            target.has_parent_path() ? target.parent_path() : std::filesystem::path(".")};
}

DurableWriteResult DurableFile::Write(const std::filesystem::path& target, std::string_view bytes,
                                      const DurableWriteOptions& options) {
    return Write(DurablePaths::For(target), bytes, options);
}

DurableWriteResult DurableFile::Write(const DurablePaths& paths, std::string_view bytes,
                                      const DurableWriteOptions& options) {
    FileSystem& fs = FileSystem::Current();
    DurableWriteResult result;
    const std::filesystem::path& target = paths.target;
    const std::filesystem::path& temporary = paths.temporary;

    const int fd = fs.CreateForWrite(temporary, options.mode);
    if (fd < 0) {
        result.error = Failure(target, "creating the temporary file", fd);
        return result;
    }
    // From here on a failure removes the temporary, so nothing is left behind.
    const auto abandon = [&](const char* step, int negativeErrno, bool open) {
        // The flag is false once Close has been called, because the descriptor may already belong
        // to another file.
        if (open) fs.Close(fd);
        fs.Remove(temporary);
        result.error = Failure(target, step, negativeErrno);
        return result;
    };
    // A write may take fewer bytes than asked: if 4096 of 10000 are accepted, the next call starts
    // at 4096 with 5904 left. Empty input skips the loop and saves an empty file.
    for (size_t done = 0; done < bytes.size();) {
        const long n = fs.Write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) return abandon("writing", static_cast<int>(n), true);
        // Without this a call that accepts nothing would loop forever.
        if (n == 0) return abandon("writing", -EIO, true);
        done += static_cast<size_t>(n);
    }
    // Must come before the rename; otherwise a power cut could leave the new name pointing at data
    // that never reached the disk.
    if (const int r = fs.Flush(fd); r != 0) return abandon("flushing to disk", r, true);
    // Errors of a delayed write can surface only at close.
    if (const int r = fs.Close(fd); r != 0) return abandon("closing", r, false);

    // Has to run before the rename, while the target still names the old bytes. By now the new
    // bytes are flushed, so a failed write does not cost the previous backup.
    if (options.keepBackup) result.warning = KeepBackup(fs, target);

    if (const int r = fs.Rename(temporary, target); r != 0) return abandon("renaming over the old file", r, false);
    // abandon is not used here: the temporary has become the target, so there is nothing to
    // remove. ok stays false although readers already see the new file.
    if (const int r = fs.FlushDirectory(paths.directory); r != 0) {
        // The new file is in place but the rename may not outlive a power cut.
        result.error = Failure(target, "flushing the directory", r);
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace engine
