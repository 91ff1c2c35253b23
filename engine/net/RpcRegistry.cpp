/*
 * Keeps one table from method name to handlers and turns a remote call into member-function calls
 * on an object's components. Add fills the table; a call then takes two steps, Resolve, which
 * picks an entry per live component and checks the arguments, and Deliver, which runs them.
 * Because of the split, a mismatch on the last component is found before the first handler has
 * run.
 */
#include "net/RpcRegistry.h"

#include <fmt/format.h>

#include "core/GameObject.h"
#include "core/Log.h"
#include "net/NetworkView.h"

namespace engine {

namespace {

std::string TypeList(std::span<const uint8_t> params) {
    std::string out;
    for (size_t i = 0; i < params.size(); ++i) {
        if (i) out += ", ";
        out += RpcTypeName(params[i]);
    }
    return out;
}

std::string TypeList(std::span<const RpcValue> args) {
    std::string out;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        out += RpcTypeName(args[i]);
    }
    return out;
}

// Empty when the arguments fit the handler, else what is wrong with them.
std::string Mismatch(const RpcRegistry::Entry& entry, std::span<const RpcValue> args) {
    if (entry.params.size() != args.size())
        return fmt::format("expects {} argument{} ({}), got {} ({})", entry.params.size(),
                           entry.params.size() == 1 ? "" : "s", TypeList(entry.params), args.size(),
                           TypeList(args));
    // Compares variant alternative numbers, the numbering ParamIndex stored in params, and tries
    // no conversion: an int sent to a float first parameter gives "argument 1 is int, expected
    // float".
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i].index() != entry.params[i])
            return fmt::format("argument {} is {}, expected {}", i + 1, RpcTypeName(args[i]),
                               RpcTypeName(entry.params[i]));
    return {};
}

} // namespace

std::string_view RpcTypeName(size_t index) {
    // Must stay in the order of RpcValue's alternatives; the assert below checks only the count.
    static constexpr std::string_view kNames[] = {"bool", "int", "float", "string", "Vec3", "Quat", "player"};
    static_assert(std::size(kNames) == std::variant_size_v<RpcValue>);
    return index < std::size(kNames) ? kNames[index] : "?";
}

RpcRegistry::Table& RpcRegistry::Handlers() {
    // Built on first use, so registrations made by static initialisers in other files find it
    // ready.
    static Table table;
    return table;
}

void RpcRegistry::Add(std::string_view method, Entry entry) {
    auto it = Handlers().find(method);
    if (it == Handlers().end())
        it = Handlers().emplace(std::string(method), std::vector<std::unique_ptr<Entry>>{}).first;
    for (const auto& e : it->second)
        if (e->type == entry.type) return;
    // Held by pointer so that an entry's address, which Targets keeps, survives growth of the
    // vector. Appending also keeps registration order, which Resolve relies on for base matches.
    it->second.push_back(std::make_unique<Entry>(std::move(entry)));
}

bool RpcRegistry::IsRegistered(std::string_view method) {
    return Handlers().contains(method);
}

void RpcRegistry::Targets::Add(Target t) {
    // The ninth target (count_ 8) goes to overflow_[0], matching the offset in operator[].
    if (count_ < kInline)
        inline_[count_] = t;
    else
        overflow_.push_back(t);
    ++count_;
}

bool RpcRegistry::Resolve(NetworkView& view, std::string_view method, std::span<const RpcValue> args,
                          Targets& out) {
    GameObject& object = view.gameObject();
    auto it = Handlers().find(method);
    if (it == Handlers().end()) {
        Log::ErrorF("remote call '{}' on '{}' (view {}) dropped: no component type has such a method", method,
                    object.name(), view.viewId());
        return false;
    }
    const auto& entries = it->second;
    for (size_t i = 0; i < object.componentCount(); ++i) {
        Component* c = object.component(i);
        if (!c || !c->IsAlive()) continue;
        const Entry* chosen = nullptr;
        const std::type_index type(typeid(*c));
        for (const auto& e : entries) {
            if (!e->accepts(*c)) continue;
            if (e->type == type) {
                chosen = e.get();
                break;
            }
            // Only a fallback: the earliest base match is kept while the search goes on, since an
            // entry for the exact type may come later and replaces it.
            if (!chosen) chosen = e.get();
        }
        if (!chosen) continue;
        // Earlier components may already be in out at this point, so a caller must not deliver it
        // after false.
        if (std::string fault = Mismatch(*chosen, args); !fault.empty()) {
            Log::ErrorF("remote call '{}' on '{}' (view {}) dropped: {}", method, object.name(),
                        view.viewId(), fault);
            return false;
        }
        out.Add({c, chosen});
    }
    if (out.size() == 0) {
        Log::ErrorF("remote call '{}' on '{}' (view {}) dropped: no component of this object handles it",
                    method, object.name(), view.viewId());
        return false;
    }
    return true;
}

void RpcRegistry::Deliver(const Targets& targets, std::span<const RpcValue> args) {
    for (size_t i = 0; i < targets.size(); ++i) {
        const Targets::Target& t = targets[i];
        // An earlier handler may have destroyed this one's component; its memory lives to the frame end.
        if (t.component->IsAlive()) t.entry->invoke(*t.component, args);
    }
}

} // namespace engine
