#include "RunReport.h"

namespace {
nlohmann::json& Storage() {
    static nlohmann::json data = nlohmann::json::object();
    return data;
}
} // namespace

nlohmann::json& RunReport::Data() { return Storage(); }

void RunReport::Reset() { Storage() = nlohmann::json::object(); }

void RunReport::Add(const char* section, const char* key, double amount) {
    nlohmann::json& value = Storage()[section][key];
    value = (value.is_number() ? value.get<double>() : 0.0) + amount;
}
