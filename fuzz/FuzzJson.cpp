// The guarded JSON reader under every loader.
#include <nlohmann/json.hpp>

#include "FuzzInput.h"
#include "core/JsonText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nlohmann::json doc;
    std::string why;
    if (engine::ParseJsonText(AsText(data, size), doc, why)) (void)doc.dump();
    return 0;
}
