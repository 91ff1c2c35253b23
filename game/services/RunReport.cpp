#include "RunReport.h"

#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace {
nlohmann::json& Storage() {
    static nlohmann::json data = nlohmann::json::object();
    return data;
}
std::vector<std::pair<const void*, std::function<void()>>>& Composers() {
    static std::vector<std::pair<const void*, std::function<void()>>> composers;
    return composers;
}
} // namespace

namespace {

void AddTo(nlohmann::json& value, int64_t amount) {
    value = (value.is_number() ? value.get<int64_t>() : int64_t{0}) + amount;
}

// Counts not yet in the report. A count's first addition would grow the report's tree in the
// middle of play (a first critical hit, the first kill of a kind); it waits here, in fixed storage,
// until the report is next read.
struct Pending {
    char section[24]; // empty: the top level
    char key[40];
    int64_t amount;
};
constexpr size_t kMaxPending = 64;
Pending g_pending[kMaxPending];
size_t g_pendingCount = 0;

bool Copy(char* to, size_t room, const char* from) {
    const size_t n = std::strlen(from);
    if (n >= room) return false;
    std::memcpy(to, from, n + 1);
    return true;
}

void MergePending() {
    nlohmann::json& root = Storage();
    for (size_t i = 0; i < g_pendingCount; ++i) {
        const Pending& p = g_pending[i];
        AddTo(p.section[0] ? root[p.section][p.key] : root[p.key], p.amount);
    }
    g_pendingCount = 0;
}

// The count at section.key if the report has it (no allocation), else null.
nlohmann::json* Existing(const char* section, const char* key) {
    nlohmann::json* parent = &Storage();
    if (section) {
        const auto s = parent->find(std::string_view(section));
        if (s == parent->end() || !s->is_object()) return nullptr;
        parent = &*s;
    }
    const auto k = parent->find(std::string_view(key));
    return k != parent->end() && k->is_number() ? &*k : nullptr;
}

void Count(const char* section, const char* key, int64_t amount) {
    if (nlohmann::json* value = Existing(section, key)) {
        *value = value->get<int64_t>() + amount;
        return;
    }
    const char* wantSection = section ? section : "";
    for (size_t i = 0; i < g_pendingCount; ++i)
        if (std::strcmp(g_pending[i].section, wantSection) == 0 && std::strcmp(g_pending[i].key, key) == 0) {
            g_pending[i].amount += amount;
            return;
        }
    Pending& p = g_pending[g_pendingCount];
    if (g_pendingCount < kMaxPending && Copy(p.section, sizeof p.section, wantSection) && Copy(p.key, sizeof p.key, key)) {
        p.amount = amount;
        ++g_pendingCount;
        return;
    }
    MergePending();
    AddTo(section ? Storage()[section][key] : Storage()[key], amount);
}

} // namespace

nlohmann::json& RunReport::Data() {
    if (g_pendingCount > 0) MergePending();
    return Storage();
}

void RunReport::Reset() {
    g_pendingCount = 0;
    Storage() = nlohmann::json::object();
}

void RunReport::Add(const char* section, const char* key, int64_t amount) { Count(section, key, amount); }

void RunReport::AddTop(const char* key, int64_t amount) { Count(nullptr, key, amount); }

void RunReport::AddComposer(const void* owner, std::function<void()> compose) {
    for (auto& [o, f] : Composers())
        if (o == owner) {
            f = std::move(compose);
            return;
        }
    Composers().emplace_back(owner, std::move(compose));
}

void RunReport::RemoveComposer(const void* owner) {
    std::erase_if(Composers(), [owner](const auto& c) { return c.first == owner; });
}

void RunReport::Compose() {
    // A composer may remove itself (or add another) while it runs.
    const auto composers = Composers();
    for (const auto& [owner, compose] : composers) compose();
}
