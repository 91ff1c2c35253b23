// The preference store's file parser: any bytes are refused or read; what is read writes back to
// text that reads again to the same values.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "store/PreferenceStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::PreferenceStore::Values values;
    std::string why;
    if (!engine::PreferenceStore::Parse(text, values, why)) {
        if (why.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    const std::string written = engine::PreferenceStore::Serialize(values);
    engine::PreferenceStore::Values again;
    if (!engine::PreferenceStore::Parse(written, again, why)) std::abort();
    if (engine::PreferenceStore::Serialize(again) != written) std::abort();
    (void)engine::PreferenceStore::ToJson(again).dump();
    return 0;
}
