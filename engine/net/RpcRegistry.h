#pragma once
// Remote-call handlers by method name. A component type registers its handlers once, typically at
// start-up:
//
//   RpcRegistry::Register<Turret>("SyncedAttack", &Turret::SyncedAttack);  // (Vec3, Quat, int32_t)
//
// The parameter types are deduced from the member function and checked against every call's
// packed arguments (see RpcValue.h for the packing and matching rules). A handler returning a
// Sequence has it started on the receiving component; such a handler takes its parameters by value,
// since the sequence outlives the call.
//
// Dispatch reaches every live component of the view's object (enabled or not) whose type registered
// the method. Per component one handler runs: the one registered for its exact type, else the first
// one registered for a base of it. So a virtual handler is registered once, on the class that
// declares it, and overrides are reached through it. Registering the same method for the same type
// again changes nothing.
//
// A call naming a method nobody registered, a method no component of the object handles, or
// arguments that do not fit (count or type) writes one error line naming the method and the fault
// and is dropped whole: no handler runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Component.h"
#include "core/ComponentCast.h"
#include "core/Sequence.h"
#include "net/RpcValue.h"

namespace engine {

class NetworkView;

class RpcRegistry {
public:
    // T defaults to the class the member belongs to; name a derived class to register an inherited
    // member for it.
    template <typename T = void, typename C, typename R, typename... Ps>
    static void Register(std::string_view method, R (C::*handler)(Ps...)) {
        static_assert(kOwnsArguments<R, Ps...>,
                      "a handler returning a Sequence takes its parameters by value");
        RegisterWith<T, C, Ps...>(method, [handler](auto& target, std::span<const RpcValue> args) {
            Call<R, Ps...>(target, handler, args, std::index_sequence_for<Ps...>{});
        });
    }
    template <typename T = void, typename C, typename R, typename... Ps>
    static void Register(std::string_view method, R (C::*handler)(Ps...) const) {
        static_assert(kOwnsArguments<R, Ps...>,
                      "a handler returning a Sequence takes its parameters by value");
        RegisterWith<T, C, Ps...>(method, [handler](auto& target, std::span<const RpcValue> args) {
            Call<R, Ps...>(target, handler, args, std::index_sequence_for<Ps...>{});
        });
    }

    // One registered handler: the component type, its parameter types and the call into it.
    struct Entry {
        std::type_index type = std::type_index(typeid(void));
        bool (*accepts)(Component&) = nullptr;
        std::vector<uint8_t> params; // RpcValue alternative index per parameter
        std::function<void(Component&, std::span<const RpcValue>)> invoke;
    };

    // The handlers one call will run, found by Resolve and run by Deliver.
    class Targets {
    public:
        size_t size() const { return count_; }

    private:
        friend class RpcRegistry;
        struct Target {
            Component* component;
            const Entry* entry;
        };
        void Add(Target t);
        const Target& operator[](size_t i) const { return i < kInline ? inline_[i] : overflow_[i - kInline]; }
        static constexpr size_t kInline = 8;
        Target inline_[kInline];
        std::vector<Target> overflow_;
        size_t count_ = 0;
    };

    // Finds the handlers on the view's object and checks the arguments against each. False (after
    // one error line) when the call has to be dropped.
    static bool Resolve(NetworkView& view, std::string_view method, std::span<const RpcValue> args,
                        Targets& out);
    // Runs the resolved handlers, skipping components destroyed by an earlier handler of this call.
    static void Deliver(const Targets& targets, std::span<const RpcValue> args);

    static bool IsRegistered(std::string_view method);

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    using Table =
        std::unordered_map<std::string, std::vector<std::unique_ptr<Entry>>, NameHash, std::equal_to<>>;

    // A sequence outlives the call, so it must own its arguments.
    template <typename R, typename... Ps>
    static constexpr bool kOwnsArguments =
        !std::is_same_v<R, Sequence> ||
        ((!std::is_reference_v<Ps> && !std::is_same_v<std::remove_cv_t<Ps>, std::string_view>)&&...);

    template <typename T, typename C, typename... Ps, typename F>
    static void RegisterWith(std::string_view method, F invoke) {
        using Target = std::conditional_t<std::is_void_v<T>, C, T>;
        static_assert(std::is_base_of_v<Component, Target>, "remote-call handlers live on components");
        static_assert(std::is_base_of_v<C, Target>, "the handler must be a member of the registered type");
        Entry entry;
        entry.type = std::type_index(typeid(Target));
        entry.accepts = [](Component& c) { return ComponentCast<Target>(&c) != nullptr; };
        entry.params = {static_cast<uint8_t>(rpc_detail::ParamIndex<Ps>())...};
        entry.invoke = [invoke](Component& c, std::span<const RpcValue> args) {
            invoke(*ComponentCast<Target>(&c), args);
        };
        Add(method, std::move(entry));
    }

    template <typename R, typename... Ps, typename T, typename Fn, size_t... I>
    static void Call(T& target, Fn handler, [[maybe_unused]] std::span<const RpcValue> args,
                     std::index_sequence<I...>) {
        if constexpr (std::is_same_v<R, Sequence>) {
            target.StartSequence((target.*handler)(rpc_detail::Unpack<Ps>(args[I])...));
        } else {
            (target.*handler)(rpc_detail::Unpack<Ps>(args[I])...);
        }
    }

    static void Add(std::string_view method, Entry entry);
    static Table& Handlers();
};

} // namespace engine
