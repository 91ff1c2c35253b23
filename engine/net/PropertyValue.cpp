/*
 * Stores properties as a plain list of key and value pairs searched from the front, with Set
 * keeping keys unique and Merge built on top of it.
 */
#include "net/PropertyValue.h"

#include <algorithm>

namespace engine {

void PropertyTable::Set(std::string_view key, PropertyValue value) {
    for (auto& e : entries_)
        if (e.first == key) {
            e.second = std::move(value);
            return;
        }
    entries_.emplace_back(std::string(key), std::move(value));
}

bool PropertyTable::Remove(std::string_view key) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
}

const PropertyValue* PropertyTable::Find(std::string_view key) const {
    for (const auto& e : entries_)
        if (e.first == key) return &e.second;
    return nullptr;
}

void PropertyTable::Merge(const PropertyTable& changes) {
    for (const auto& [key, value] : changes)
        Set(key, value);
}

// Order counts: tables holding a, b and b, a differ even when their values match.
bool PropertyTable::operator==(const PropertyTable& other) const {
    return entries_ == other.entries_;
}

std::string_view PropertyValue::TypeName() const {
    // Must list the names in the order of the Storage alternatives, because index() picks one: a
    // float has index 2.
    static constexpr std::string_view kNames[] = {"bool",  "int",     "float", "string",
                                                  "curve", "records", "ints"};
    return kNames[v_.index()];
}

} // namespace engine
