#pragma once
// A weak, generation-checked reference to an object or component. Reading a handle to a destroyed
// object gives nullptr; an empty handle is all zeros.
#include <type_traits>

#include "core/Object.h"

namespace engine {

template <typename T> class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(const T* object) {
        // Through Object: a T with an IsAlive of its own (a character's "spawned and not dead") must
        // not decide whether the handle is taken.
        if (object && static_cast<const Object*>(object)->IsAlive()) id_ = static_cast<const Object*>(object)->Id();
    }
    Handle(const T& object) : Handle(&object) {}
    template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Handle(const Handle<U>& other) : id_(other.Id()) {}

    T* Get() const { return static_cast<T*>(ObjectRegistry::Resolve(id_)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    ObjectId Id() const { return id_; }
    void Reset() { id_ = {}; }
    // Points the handle at the new id of an object that was given one (pooled reuse), when it held
    // the old. Returns whether it did.
    bool Follow(ObjectId from, ObjectId to) {
        if (!(id_ == from)) return false;
        id_ = to;
        return true;
    }
    bool operator==(const Handle& other) const { return id_ == other.id_; }

private:
    ObjectId id_;
};

} // namespace engine
