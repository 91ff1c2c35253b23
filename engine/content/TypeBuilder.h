#pragma once
// The declaration of a type's tunable fields. A component (or a record used inside one) declares
// them once:
//
//     static void Describe(TypeBuilder<Turret>& t) {
//         t.Field("fireInterval", &Turret::fireInterval);
//         t.Field("target", &Turret::target); // Handle<GameObject>: a path inside the template
//     }
//
// The declaration serves loading, validation and the content tools.
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/FieldCodec.h"

namespace engine {

struct FieldInfo {
    std::string name;
    // Decodes the JSON value into the field of `object` (a T*).
    std::function<bool(const nlohmann::json&, void* object, DecodeContext&)> decode;
    // Copies the field from one instance to another; empty for references, which are bound per
    // instance.
    std::function<void(const void* from, void* to)> copy;
    // References only: points the field's handles that held an old id of `changes` at the new one
    // (an instance given fresh ids for pooled reuse keeps its references to its own parts).
    std::function<void(void* object, std::span<const std::pair<ObjectId, ObjectId>> changes)> follow;
};

template <typename T> class TypeBuilder {
public:
    template <typename M> TypeBuilder& Field(std::string name, M T::*member) {
        FieldInfo field;
        field.name = std::move(name);
        if constexpr (IsHandle<M>::value) {
            using Target = typename IsHandle<M>::Target;
            field.decode = [member](const nlohmann::json& j, void*, DecodeContext& ctx) {
                if (!j.is_string()) return FieldCodec::Expected(j, "an object path", ctx);
                ctx.Defer(PendingRef{{j.get<std::string>()}, ctx.Pointer(), Accepts<Target>(),
                                     [member](void* object, const std::vector<GameObject*>& targets) {
                                         static_cast<T*>(object)->*member = Resolve<Target>(targets[0]);
                                     }});
                return true;
            };
            field.follow = [member](void* object, std::span<const std::pair<ObjectId, ObjectId>> changes) {
                auto& handle = static_cast<T*>(object)->*member;
                for (const auto& [from, to] : changes)
                    if (handle.Follow(from, to)) break;
            };
        } else if constexpr (IsHandleList<M>::value) {
            using Target = typename IsHandleList<M>::Target;
            field.decode = [member](const nlohmann::json& j, void*, DecodeContext& ctx) {
                if (!j.is_array()) return FieldCodec::Expected(j, "an array of object paths", ctx);
                std::vector<std::string> paths;
                for (size_t i = 0; i < j.size(); ++i) {
                    DecodeScope scope(ctx, i);
                    if (!j[i].is_string()) return FieldCodec::Expected(j[i], "an object path", ctx);
                    paths.push_back(j[i].get<std::string>());
                }
                ctx.Defer(PendingRef{std::move(paths), ctx.Pointer(), Accepts<Target>(),
                                     [member](void* object, const std::vector<GameObject*>& targets) {
                                         auto& list = static_cast<T*>(object)->*member;
                                         list.clear();
                                         for (GameObject* target : targets) list.emplace_back(Resolve<Target>(target));
                                     }});
                return true;
            };
            field.follow = [member](void* object, std::span<const std::pair<ObjectId, ObjectId>> changes) {
                for (auto& handle : static_cast<T*>(object)->*member)
                    for (const auto& [from, to] : changes)
                        if (handle.Follow(from, to)) break;
            };
        } else {
            field.decode = [member](const nlohmann::json& j, void* object, DecodeContext& ctx) {
                const size_t before = ctx.pendingCount();
                const bool ok = FieldCodec::Decode(j, static_cast<T*>(object)->*member, ctx);
                // References inside a record field are bound through the field.
                ctx.RebasePending(before, [member](void* o) -> void* { return &(static_cast<T*>(o)->*member); });
                return ok;
            };
            field.copy = [member](const void* from, void* to) {
                static_cast<T*>(to)->*member = static_cast<const T*>(from)->*member;
            };
        }
        fields_.push_back(std::move(field));
        return *this;
    }

    // A field declared on a base class of T (a tunable every singleton has, say).
    template <typename M, typename B>
        requires(std::is_base_of_v<B, T> && !std::is_same_v<B, T>)
    TypeBuilder& Field(std::string name, M B::*member) {
        return Field(std::move(name), static_cast<M T::*>(member));
    }

    // Bounds of the field declared last, a number (or a list of numbers): content outside
    // [min, max] is refused with the range in the message. Counts and sizes that make the game
    // build or allocate state their limit here.
    TypeBuilder& Range(double min, double max) {
        FieldInfo& field = fields_.back();
        field.decode = [min, max, decode = std::move(field.decode)](const nlohmann::json& j, void* object,
                                                                    DecodeContext& ctx) {
            if (!InRange(j, min, max, ctx)) return false;
            return decode(j, object, ctx);
        };
        return *this;
    }

    std::vector<FieldInfo> Take() { return std::move(fields_); }

private:
    static bool InRange(const nlohmann::json& j, double min, double max, DecodeContext& ctx) {
        if (j.is_array()) {
            for (size_t i = 0; i < j.size(); ++i) {
                DecodeScope scope(ctx, i);
                if (!InRange(j[i], min, max, ctx)) return false;
            }
            return true;
        }
        if (!j.is_number()) return true; // the field's own decoder words the kind error
        const double v = j.get<double>();
        if (v >= min && v <= max) return true;
        return ctx.Fail(fmt::format("{} is outside [{}, {}]", j.dump(), min, max));
    }

    template <typename Target> static std::function<bool(const std::vector<Component*>&)> Accepts() {
        if constexpr (std::is_same_v<Target, GameObject>) {
            return {};
        } else {
            return [](const std::vector<Component*>& components) {
                for (Component* c : components)
                    if (dynamic_cast<Target*>(c)) return true;
                return false;
            };
        }
    }
    template <typename Target> static Handle<Target> Resolve(GameObject* target) {
        if constexpr (std::is_same_v<Target, GameObject>) return Handle<GameObject>(target);
        else return Handle<Target>(target ? target->GetComponent<Target>() : nullptr);
    }

    std::vector<FieldInfo> fields_;
};

// The fields of record type R, declared once per process.
template <typename R> const std::vector<FieldInfo>& RecordFields() {
    static const std::vector<FieldInfo> fields = [] {
        TypeBuilder<R> builder;
        R::Describe(builder);
        return builder.Take();
    }();
    return fields;
}

// Decodes the fields named in the JSON object; unnamed fields keep their defaults. References inside
// a record are bound through the field (and list element) that holds it.
bool DecodeFields(const nlohmann::json& j, void* object, const std::vector<FieldInfo>& fields,
                  const char* typeName, DecodeContext& ctx);

template <typename R> bool DecodeRecord(const nlohmann::json& j, R& out, DecodeContext& ctx) {
    R value = out;
    if (!DecodeFields(j, &value, RecordFields<R>(), "record", ctx)) return false;
    out = std::move(value);
    return true;
}

} // namespace engine
