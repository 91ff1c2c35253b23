/*
 * Hides a callable's type by constructing it in a member buffer and keeping two function pointers
 * made for that type: invoke_ calls it, manage_ relocates or destroys it. The two are set and
 * cleared together, and both are null while the wrapper is empty. A move carries the callable over
 * and leaves the source empty.
 */
#pragma once
// A callable stored inline in a fixed buffer: like std::function, but it never allocates. Used
// where callbacks are set on hot paths (sequence conditions, pooled objects).
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <typename Signature, std::size_t Capacity = 48> class InplaceFunction;

template <typename R, typename... Args, std::size_t Capacity> class InplaceFunction<R(Args...), Capacity> {
public:
    InplaceFunction() = default;
    InplaceFunction(std::nullptr_t) {}

    // Without this exclusion a non-const InplaceFunction lvalue would match the template better
    // than the deleted copy constructor and be taken for a callable.
    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, InplaceFunction>>>
    InplaceFunction(F&& f) {
        using Fn = std::decay_t<F>;
        static_assert(sizeof(Fn) <= Capacity, "callable too large for InplaceFunction; raise Capacity");
        static_assert(alignof(Fn) <= alignof(std::max_align_t));
        new (storage_) Fn(std::forward<F>(f));
        invoke_ = [](void* p, Args... args) -> R { return (*static_cast<Fn*>(p))(std::forward<Args>(args)...); };
        // Moving also destroys the source object, so MoveFrom only has to clear the source's
        // pointers. For destruction src is unused.
        manage_ = [](void* dst, void* src, bool move) {
            if (move) {
                new (dst) Fn(std::move(*static_cast<Fn*>(src)));
                static_cast<Fn*>(src)->~Fn();
            } else {
                static_cast<Fn*>(dst)->~Fn();
            }
        };
    }

    InplaceFunction(InplaceFunction&& other) noexcept { MoveFrom(other); }
    InplaceFunction& operator=(InplaceFunction&& other) noexcept {
        // On a self-move, Reset would destroy the callable before it could be moved.
        if (this != &other) {
            Reset();
            MoveFrom(other);
        }
        return *this;
    }
    InplaceFunction(const InplaceFunction&) = delete;
    InplaceFunction& operator=(const InplaceFunction&) = delete;
    ~InplaceFunction() { Reset(); }

    void Reset() {
        if (manage_) manage_(storage_, nullptr, false);
        invoke_ = nullptr;
        manage_ = nullptr;
    }
    explicit operator bool() const { return invoke_ != nullptr; }
    // Needs a held callable. The const_cast lets a const wrapper call a mutable lambda, whose
    // state may then change.
    R operator()(Args... args) const { return invoke_(const_cast<unsigned char*>(storage_), std::forward<Args>(args)...); }

private:
    void MoveFrom(InplaceFunction& other) {
        if (other.manage_) {
            other.manage_(storage_, other.storage_, true);
            invoke_ = other.invoke_;
            manage_ = other.manage_;
            other.invoke_ = nullptr;
            other.manage_ = nullptr;
        }
    }

    alignas(std::max_align_t) unsigned char storage_[Capacity];
    R (*invoke_)(void*, Args...) = nullptr;
    void (*manage_)(void*, void*, bool) = nullptr;
};

} // namespace engine
