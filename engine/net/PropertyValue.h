#pragma once
// Typed custom properties of a session. A PropertyValue holds one of: bool, int, float, string, a
// keyframed curve, an array of records (each record a PropertyTable) or an array of ints (arrays of
// enumeration values travel as ints). A PropertyTable keeps its keys in insertion order, so a table
// reads back in the order it was written.
//
// The two types are declared together because each contains the other.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "math/Curve.h"

namespace engine {

class PropertyValue;

class PropertyTable {
public:
    using Entry = std::pair<std::string, PropertyValue>;

    PropertyTable() = default;

    // Adds the key, or replaces its value in place (the key keeps its position).
    void Set(std::string_view key, PropertyValue value);
    bool Remove(std::string_view key);
    const PropertyValue* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    // Copies the value into `out` when the key is there and holds that type (an enumeration reads
    // from an int, an array of enumerations from an array of ints); otherwise leaves `out` alone.
    template <typename T> bool TryGet(std::string_view key, T& out) const;

    // Applies every entry of `changes` with Set, in its order.
    void Merge(const PropertyTable& changes);

    // Defined below PropertyValue: an entry's size is known only there.
    size_t size() const;
    bool empty() const;
    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;

    bool operator==(const PropertyTable& other) const;

private:
    std::vector<Entry> entries_;
};

class PropertyValue {
public:
    using Records = std::vector<PropertyTable>;
    using Ints = std::vector<int32_t>;
    using Storage = std::variant<bool, int32_t, float, std::string, Curve, Records, Ints>;

    PropertyValue() : v_(false) {}
    PropertyValue(bool b) : v_(b) {}
    PropertyValue(int32_t i) : v_(i) {}
    PropertyValue(float f) : v_(f) {}
    PropertyValue(std::string s) : v_(std::move(s)) {}
    PropertyValue(std::string_view s) : v_(std::string(s)) {}
    PropertyValue(const char* s) : v_(std::string(s)) {}
    PropertyValue(Curve c) : v_(std::move(c)) {}
    PropertyValue(Records r) : v_(std::move(r)) {}
    PropertyValue(Ints i) : v_(std::move(i)) {}
    template <typename E, typename = std::enable_if_t<std::is_enum_v<E>>>
    PropertyValue(E e) : v_(static_cast<int32_t>(e)) {}
    template <typename E, typename = std::enable_if_t<std::is_enum_v<E>>>
    PropertyValue(const std::vector<E>& values) : v_(Ints{}) {
        auto& ints = std::get<Ints>(v_);
        ints.reserve(values.size());
        for (E e : values)
            ints.push_back(static_cast<int32_t>(e));
    }

    template <typename T> bool Is() const { return std::holds_alternative<T>(v_); }
    // The stored value when it has that type, else nullptr.
    template <typename T> const T* Get() const { return std::get_if<T>(&v_); }
    const Storage& storage() const { return v_; }
    std::string_view TypeName() const;

    bool operator==(const PropertyValue& other) const { return v_ == other.v_; }

private:
    Storage v_;
};

inline size_t PropertyTable::size() const { return entries_.size(); }
inline bool PropertyTable::empty() const { return entries_.empty(); }
inline std::vector<PropertyTable::Entry>::const_iterator PropertyTable::begin() const { return entries_.begin(); }
inline std::vector<PropertyTable::Entry>::const_iterator PropertyTable::end() const { return entries_.end(); }

template <typename T> bool PropertyTable::TryGet(std::string_view key, T& out) const {
    const PropertyValue* v = Find(key);
    if (!v) return false;
    if constexpr (std::is_enum_v<T>) {
        const int32_t* i = v->Get<int32_t>();
        if (!i) return false;
        out = static_cast<T>(*i);
        return true;
    } else if constexpr (requires { typename T::value_type; } && !std::is_same_v<T, std::string> &&
                         !std::is_same_v<T, PropertyValue::Ints> &&
                         !std::is_same_v<T, PropertyValue::Records>) {
        using E = typename T::value_type;
        static_assert(std::is_enum_v<E>, "arrays read back as ints, records or enumerations");
        const PropertyValue::Ints* ints = v->Get<PropertyValue::Ints>();
        if (!ints) return false;
        out.clear();
        for (int32_t i : *ints)
            out.push_back(static_cast<E>(i));
        return true;
    } else {
        const T* t = v->Get<T>();
        if (!t) return false;
        out = *t;
        return true;
    }
}

} // namespace engine
