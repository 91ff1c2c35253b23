#pragma once
// dynamic_cast<T*> for components, remembered per dynamic type. Lookups by type (GetComponent and
// friends) test every component of an object, most of them against types they are not, and a
// failed dynamic_cast walks the class graph comparing type names. The answer for a given dynamic
// type never changes: Component is a single, non-virtual base of every component, so where T sits
// inside an object of that type (or that it is not a T at all) is fixed. Each thread keeps its own
// small table per T.
#include <cstddef>
#include <cstdint>
#include <typeinfo>

#include "core/Component.h"

namespace engine {

template <typename T> T* ComponentCast(Component* c) {
    if (!c) return nullptr;
    struct Entry {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0; // from the Component base to the T; kNotT: no T in this type
    };
    static constexpr std::ptrdiff_t kNotT = PTRDIFF_MIN;
    static constexpr size_t kEntries = 32;
    thread_local Entry table[kEntries];
    const std::type_info* type = &typeid(*c);
    const auto bits = reinterpret_cast<uintptr_t>(type);
    Entry& e = table[((bits >> 3) ^ (bits >> 9)) % kEntries];
    if (e.type != type) {
        T* t = dynamic_cast<T*>(c);
        e.type = type;
        e.offset = t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c) : kNotT;
        return t;
    }
    if (e.offset == kNotT) return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + e.offset);
}

} // namespace engine
