/*
 * Stores named vectors in a flat list searched linearly; setting overwrites a match or appends a
 * new entry.
 */
#include "render/ShaderGlobals.h"

namespace engine {

const ShaderGlobals::Entry* ShaderGlobals::Find(std::string_view name) const {
    for (const Entry& e : entries_) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

void ShaderGlobals::SetVector(std::string_view name, Vec4 value) {
    ++version_;
    for (Entry& e : entries_) {
        if (e.name == name) {
            e.value = value;
            return;
        }
    }
    // Appending may reallocate, so pointers from Find last only until a new name is set.
    entries_.push_back({std::string(name), value});
}

Vec4 ShaderGlobals::GetVector(std::string_view name) const {
    const Entry* e = Find(name);
    return e ? e->value : Vec4(0.0f);
}

} // namespace engine
