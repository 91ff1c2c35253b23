#pragma once
// The entry point every fuzz target defines: libFuzzer calls it with each input it makes, and the
// corpus replay of the normal test suite calls it with each file of a corpus folder. An input may be
// refused (that is what most are) but must never crash, hang, leak or trip a sanitizer.
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}
