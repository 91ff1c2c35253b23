#pragma once
// The values a remote call carries. Arguments are packed into these before dispatch so that a call
// could be written to the wire as it is; in the offline session they are unpacked straight into the
// handler's parameters.
//
// Packing rules (checked at compile time): bool stays bool; signed integers up to 32 bits, unsigned
// ones below 32 bits and enumerations become int; float stays float (double is refused, so a stray
// `0.5` literal is caught where it is written); text of any kind becomes string; Vec3, Quat and
// NetPlayer stay as they are. Unpacking is exact: a handler's float parameter accepts only a float
// argument, an enumeration parameter accepts an int (enumerations travel as their value).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "math/Types.h"
#include "net/NetPlayer.h"

namespace engine {

using RpcValue = std::variant<bool, int32_t, float, std::string, Vec3, Quat, NetPlayer>;

// Who a remote call is for. In the offline session All and AllBuffered run on this device at once;
// Others reaches nobody. AllBuffered is also recorded on the session for players who join later.
enum class RpcTarget : uint8_t { All, Others, AllBuffered };

namespace rpc_detail {

template <typename T, typename V> struct IndexOf;
template <typename T, typename... Ts> struct IndexOf<T, std::variant<Ts...>> {
    // The first alternative that is T; sizeof...(Ts) when none is.
    static constexpr size_t value = [] {
        constexpr bool same[] = {std::is_same_v<T, Ts>...};
        size_t i = 0;
        while (i < sizeof...(Ts) && !same[i]) ++i;
        return i;
    }();
};

template <typename T>
inline constexpr bool kIsText =
    std::is_convertible_v<const T&, std::string_view> && !std::is_same_v<T, std::nullptr_t>;

// The stored alternative a handler parameter of type P reads from.
template <typename P> constexpr size_t ParamIndex() {
    using T = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<T, bool>)
        return IndexOf<bool, RpcValue>::value;
    else if constexpr (std::is_same_v<T, int32_t> || std::is_enum_v<T>)
        return IndexOf<int32_t, RpcValue>::value;
    else if constexpr (std::is_same_v<T, float>)
        return IndexOf<float, RpcValue>::value;
    else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>)
        return IndexOf<std::string, RpcValue>::value;
    else if constexpr (std::is_same_v<T, Vec3>)
        return IndexOf<Vec3, RpcValue>::value;
    else if constexpr (std::is_same_v<T, Quat>)
        return IndexOf<Quat, RpcValue>::value;
    else if constexpr (std::is_same_v<T, NetPlayer>)
        return IndexOf<NetPlayer, RpcValue>::value;
    else {
        static_assert(sizeof(T) == 0, "remote-call parameters are bool, int32_t, an enum, float, "
                                      "std::string (or string_view), Vec3, Quat or NetPlayer");
        return 0;
    }
}

// Reads a handler parameter out of a value already checked to hold ParamIndex<P>().
template <typename P> decltype(auto) Unpack(const RpcValue& v) {
    using T = std::remove_cvref_t<P>;
    if constexpr (std::is_enum_v<T>)
        return static_cast<T>(std::get<int32_t>(v));
    else if constexpr (std::is_same_v<T, std::string_view>)
        return std::string_view(std::get<std::string>(v));
    else
        return (std::get<ParamIndex<P>()>(v));
}

} // namespace rpc_detail

// Packs one call argument (see the rules at the top).
template <typename A> RpcValue PackRpcArg(A&& arg) {
    using T = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<T, RpcValue>)
        return std::forward<A>(arg);
    else if constexpr (std::is_same_v<T, bool>)
        return RpcValue(std::in_place_type<bool>, arg);
    else if constexpr (std::is_enum_v<T>)
        return RpcValue(std::in_place_type<int32_t>, static_cast<int32_t>(arg));
    else if constexpr (std::is_integral_v<T>) {
        static_assert(std::is_signed_v<T> ? sizeof(T) <= 4 : sizeof(T) < 4,
                      "remote-call integers are 32-bit: convert the argument to int32_t");
        return RpcValue(std::in_place_type<int32_t>, static_cast<int32_t>(arg));
    } else if constexpr (std::is_same_v<T, float>)
        return RpcValue(std::in_place_type<float>, arg);
    else if constexpr (std::is_floating_point_v<T>) {
        static_assert(sizeof(T) == 0, "remote-call numbers are float: pass a float (for example 0.5f)");
        return {};
    } else if constexpr (std::is_same_v<T, std::string>)
        return RpcValue(std::in_place_type<std::string>, std::forward<A>(arg));
    else if constexpr (rpc_detail::kIsText<T>)
        return RpcValue(std::in_place_type<std::string>, std::string(std::string_view(arg)));
    else if constexpr (std::is_same_v<T, Vec3> || std::is_same_v<T, Quat> || std::is_same_v<T, NetPlayer>)
        return RpcValue(std::in_place_type<T>, std::forward<A>(arg));
    else {
        static_assert(sizeof(T) == 0, "remote-call arguments are bool, integers, enums, float, text, Vec3, "
                                      "Quat or NetPlayer");
        return {};
    }
}

// Name of a stored alternative, for error lines ("int", "Vec3", ...).
std::string_view RpcTypeName(size_t index);
inline std::string_view RpcTypeName(const RpcValue& v) {
    return RpcTypeName(v.index());
}

} // namespace engine
