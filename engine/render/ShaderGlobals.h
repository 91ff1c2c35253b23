#pragma once
// Values shared by every shader, set by name from game code ("_GlobalAimVisualAlpha" and the like)
// and read by the materials that declare a uniform of the same name. A float is stored as a vector
// with the value in x. Names that were never set read as zero, in shaders and through Get.
//
// Setting a name that exists already does not allocate, so values can change every frame.
#include <string>
#include <string_view>
#include <vector>

#include "math/Types.h"

namespace engine {

class ShaderGlobals {
public:
    void SetFloat(std::string_view name, float value) { SetVector(name, Vec4(value, 0.0f, 0.0f, 0.0f)); }
    void SetVector(std::string_view name, Vec4 value);

    float GetFloat(std::string_view name) const { return GetVector(name).x; }
    Vec4 GetVector(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name) != nullptr; }

    // Bumped by every Set, so a shader can skip uploading values that did not change.
    uint64_t Version() const { return version_; }

private:
    struct Entry {
        std::string name;
        Vec4 value{0.0f};
    };
    const Entry* Find(std::string_view name) const;

    std::vector<Entry> entries_;
    uint64_t version_ = 0;
};

} // namespace engine
