#include "net/DeviceId.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#if __has_include(<sys/random.h>)
#include <sys/random.h>
#define BL_HAVE_GETRANDOM 1
#endif

#include "core/Log.h"
#include "core/TextFile.h"
#include "store/DurableFile.h"

namespace engine {

namespace {

constexpr size_t kBytes = 16;
constexpr size_t kMaxFileSize = 4096; // anything longer is not ours

std::string& CurrentId() {
    static std::string id;
    return id;
}

void FillRandom(std::array<uint8_t, kBytes>& out) {
    size_t filled = 0;
#ifdef BL_HAVE_GETRANDOM
    while (filled < out.size()) {
        const ssize_t n = getrandom(out.data() + filled, out.size() - filled, 0);
        if (n > 0)
            filled += static_cast<size_t>(n);
        else if (n < 0 && errno != EINTR)
            break;
    }
#endif
    if (filled < out.size()) {
        std::random_device rd; // the platform's entropy source
        for (size_t i = filled; i < out.size(); i += 4) {
            const uint32_t r = rd();
            for (size_t b = 0; b < 4 && i + b < out.size(); ++b)
                out[i + b] = static_cast<uint8_t>(r >> (8 * b));
        }
    }
}

enum class IdFile { Valid, Missing, Damaged, Unreadable };

// The file's id in `id`, or why there is none: missing, damaged (not an id: replaced), or unreadable
// (a permission, a FIFO or a folder in its place: left alone, since it may hold a good id).
IdFile ReadId(const std::filesystem::path& file, std::string& id, std::string& why) {
    std::optional<std::string> text = ReadTextFile(file, &why, kMaxFileSize);
    if (!text) {
        if (IsMissingFileReason(why)) return IdFile::Missing;
        // A file longer than any id is not ours: damaged, like any other content that is no id.
        if (why.rfind("is larger", 0) == 0) {
            why = "does not hold a valid id";
            return IdFile::Damaged;
        }
        return IdFile::Unreadable;
    }
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r' || text->back() == ' ')) text->pop_back();
    if (!DeviceId::IsValid(*text)) {
        why = "does not hold a valid id";
        return IdFile::Damaged;
    }
    id = std::move(*text);
    return IdFile::Valid;
}

} // namespace

std::string DeviceId::Generate() {
    std::array<uint8_t, kBytes> bytes{};
    FillRandom(bytes);
    std::string id;
    id.reserve(kBytes * 2);
    for (uint8_t b : bytes)
        id += fmt::format("{:02x}", b);
    return id;
}

bool DeviceId::IsValid(std::string_view id) {
    if (id.size() != kBytes * 2) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string DeviceId::LoadOrCreate(const std::filesystem::path& dataDir) {
    const std::filesystem::path file = dataDir / kFileName;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec)
        Log::WarningF("device id: cannot create the data directory '{}': {}", dataDir.string(), ec.message());

    std::string why;
    std::string id;
    switch (ReadId(file, id, why)) {
    case IdFile::Valid: return id;
    case IdFile::Unreadable:
        // Never overwrite what cannot be read: it may be the good id behind a wrong permission.
        Log::WarningF("device id: '{}' {}; it is left as it is and this run uses an id of its own", file.string(),
                      why);
        return Generate();
    case IdFile::Damaged:
        Log::WarningF("device id: '{}' {}; replacing it with a new id", file.string(), why);
        break;
    case IdFile::Missing: break;
    }
    id = Generate();
    if (const DurableWriteResult written = DurableFile::Write(file, id + "\n"); !written)
        Log::WarningF("device id: {}; the id lasts only for this run", written.error);
    return id;
}

const std::string& DeviceId::Current() {
    std::string& id = CurrentId();
    if (id.empty()) {
        id = Generate();
        Log::Warning("device id: asked for before the data directory was read; using a temporary id");
    }
    return id;
}

void DeviceId::SetCurrent(std::string id) {
    CurrentId() = std::move(id);
}

} // namespace engine
