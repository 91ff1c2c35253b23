#include "net/DeviceId.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <random>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#if __has_include(<sys/random.h>)
#include <sys/random.h>
#define BL_HAVE_GETRANDOM 1
#endif

#include "core/Log.h"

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

// The file's id, or empty (with the reason in `why`) when it is missing, unreadable or not valid.
std::string ReadId(const std::filesystem::path& file, std::string& why) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return {};
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "cannot be opened";
        return {};
    }
    std::string text(kMaxFileSize + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (in.bad()) {
        why = "cannot be read";
        return {};
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    if (!DeviceId::IsValid(text)) {
        why = "does not hold a valid id";
        return {};
    }
    return text;
}

bool WriteId(const std::filesystem::path& file, const std::string& id, std::string& why) {
    // Written beside the file and renamed over it, so a crash never leaves half an id behind.
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << id << '\n';
        out.flush();
        if (!out) {
            why = "cannot be written";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        why = ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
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
    std::string id = ReadId(file, why);
    if (!id.empty()) return id;
    if (!why.empty()) Log::WarningF("device id: '{}' {}; replacing it with a new id", file.string(), why);

    id = Generate();
    why.clear();
    if (!WriteId(file, id, why))
        Log::WarningF("device id: '{}' {}; the id lasts only for this run", file.string(), why);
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
