#include "RunReport.h"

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

nlohmann::json& RunReport::Data() { return Storage(); }

void RunReport::Reset() { Storage() = nlohmann::json::object(); }

namespace {
void AddTo(nlohmann::json& value, int64_t amount) {
    value = (value.is_number() ? value.get<int64_t>() : int64_t{0}) + amount;
}
} // namespace

void RunReport::Add(const char* section, const char* key, int64_t amount) { AddTo(Storage()[section][key], amount); }

void RunReport::AddTop(const char* key, int64_t amount) { AddTo(Storage()[key], amount); }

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
