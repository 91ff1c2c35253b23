#pragma once
// Decoding of field values from JSON into C++ members, one overload per kind of value. Each
// decoder checks the JSON kind and range, reports a reason through the context on failure, and
// leaves the member unchanged then.
#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "content/ContentRefs.h"
#include "content/DecodeContext.h"
#include "content/EnumTable.h"
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "math/Curve.h"
#include "math/Types.h"

namespace engine {

template <typename T> class TypeBuilder;
template <typename T>
concept HasDescribe = requires(TypeBuilder<T>& builder) { T::Describe(builder); };

// Decodes a record (a struct with Describe) field by field; defined with TypeBuilder.
template <typename R> bool DecodeRecord(const nlohmann::json& j, R& out, DecodeContext& ctx);

template <typename T> struct IsHandle : std::false_type {};
template <typename T> struct IsHandle<Handle<T>> : std::true_type {
    using Target = T;
};
template <typename T> struct IsHandleList : std::false_type {};
template <typename T, typename A> struct IsHandleList<std::vector<Handle<T>, A>> : std::true_type {
    using Target = T;
};

const char* JsonKindName(const nlohmann::json& j);
// Parses "#RRGGBB" or "#RRGGBBAA".
bool ParseHexColor(std::string_view text, Color& out);
// Checks that a template exists (loading it if needed) and points the ref at it.
bool DecodeTemplateRef(const nlohmann::json& j, TemplateRef& out, DecodeContext& ctx);

struct FieldCodec {
    static bool Expected(const nlohmann::json& j, const char* what, DecodeContext& ctx) {
        return ctx.Fail(fmt::format("expected {}, got {}", what, JsonKindName(j)));
    }

    static bool Decode(const nlohmann::json& j, bool& out, DecodeContext& ctx) {
        if (!j.is_boolean()) return Expected(j, "true or false", ctx);
        out = j.get<bool>();
        return true;
    }

    template <typename I>
        requires(std::integral<I> && !std::same_as<I, bool>)
    static bool Decode(const nlohmann::json& j, I& out, DecodeContext& ctx) {
        if (!j.is_number_integer()) return Expected(j, "an integer", ctx);
        if (j.is_number_unsigned()) {
            const uint64_t v = j.get<uint64_t>();
            if (v > static_cast<uint64_t>(std::numeric_limits<I>::max()))
                return ctx.Fail(fmt::format("{} is out of range", v));
            out = static_cast<I>(v);
            return true;
        }
        const int64_t v = j.get<int64_t>();
        if (v < static_cast<int64_t>(std::numeric_limits<I>::min()) ||
            (v > 0 && static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<I>::max())))
            return ctx.Fail(fmt::format("{} is out of range", v));
        out = static_cast<I>(v);
        return true;
    }

    template <typename F>
        requires std::floating_point<F>
    static bool Decode(const nlohmann::json& j, F& out, DecodeContext& ctx) {
        if (!j.is_number()) return Expected(j, "a number", ctx);
        const double v = j.get<double>();
        if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<F>::max()))
            return ctx.Fail("number is out of range");
        out = static_cast<F>(v);
        return true;
    }

    static bool Decode(const nlohmann::json& j, std::string& out, DecodeContext& ctx) {
        if (!j.is_string()) return Expected(j, "a string", ctx);
        out = j.get<std::string>();
        return true;
    }

    template <typename E>
        requires std::is_enum_v<E>
    static bool Decode(const nlohmann::json& j, E& out, DecodeContext& ctx) {
        const EnumTable* table = FindEnum(ctx, typeid(E));
        if (!table) return ctx.Fail(fmt::format("enum type {} is not registered", typeid(E).name()));
        if (!j.is_string()) return Expected(j, "an enum member name", ctx);
        int value = 0;
        if (!table->Find(j.get_ref<const std::string&>(), value))
            return ctx.Fail(fmt::format("'{}' is not a member of {} ({})", j.get_ref<const std::string&>(),
                                        table->name, table->List()));
        out = static_cast<E>(value);
        return true;
    }

    template <int N> static bool Decode(const nlohmann::json& j, glm::vec<N, float>& out, DecodeContext& ctx) {
        std::array<float, 4> v{};
        if (!Numbers(j, N, N, v.data(), ctx)) return false;
        for (int i = 0; i < N; ++i) out[i] = v[i];
        return true;
    }

    // Rotations are written as Euler angles in degrees, [x, y, z].
    static bool Decode(const nlohmann::json& j, Quat& out, DecodeContext& ctx);
    // [r, g, b], [r, g, b, a] with components in [0, 1], or "#RRGGBB" / "#RRGGBBAA".
    static bool Decode(const nlohmann::json& j, Color& out, DecodeContext& ctx);
    // An array of keys, each [time, value], [time, value, inTangent, outTangent] or an object with
    // "time", "value", "in", "out".
    static bool Decode(const nlohmann::json& j, Curve& out, DecodeContext& ctx);
    static bool Decode(const nlohmann::json& j, TemplateRef& out, DecodeContext& ctx) {
        return DecodeTemplateRef(j, out, ctx);
    }
    static bool Decode(const nlohmann::json& j, SoundRef& out, DecodeContext& ctx);

    template <typename T> static bool Decode(const nlohmann::json& j, std::vector<T>& out, DecodeContext& ctx) {
        static_assert(!IsHandle<T>::value, "object references are decoded by the type builder");
        if (!j.is_array()) return Expected(j, "an array", ctx);
        std::vector<T> values(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            DecodeScope scope(ctx, i);
            const size_t before = ctx.pendingCount();
            if (!Decode(j[i], values[i], ctx)) return false;
            // Records in the list may refer to objects: binding reaches element i of the list.
            ctx.RebasePending(before, [i](void* list) -> void* { return &(*static_cast<std::vector<T>*>(list))[i]; });
        }
        out = std::move(values);
        return true;
    }

    template <typename R>
        requires HasDescribe<R>
    static bool Decode(const nlohmann::json& j, R& out, DecodeContext& ctx) {
        return DecodeRecord(j, out, ctx);
    }

    // Reads between min and max numbers from an array into out.
    static bool Numbers(const nlohmann::json& j, int min, int max, float* out, DecodeContext& ctx);

private:
    static const EnumTable* FindEnum(DecodeContext& ctx, const std::type_info& type);
};

} // namespace engine
