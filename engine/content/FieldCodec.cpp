/*
 * Turns JSON values into colours, rotations, curves, sound references and whole objects, and words
 * the errors for values that do not fit. DecodeFields looks up each key in a type's field list and
 * calls that field's decode function; the array forms of colours, rotations and curve keys go
 * through Numbers. The loops push the current key or index on the context, so a failure deep
 * inside carries its full location.
 */
#include "content/FieldCodec.h"

#include <cctype>

#include "content/TypeBuilder.h"
#include "content/TypeRegistry.h"
#include "math/Rotation.h"

namespace engine {

const char* JsonKindName(const nlohmann::json& j) {
    switch (j.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "a bool";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "an integer";
    case nlohmann::json::value_t::number_float: return "a number";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::object: return "an object";
    default: return "an unsupported value";
    }
}

// Each pair of digits becomes one component in [0, 1]: "#FF8000" gives 255/255 = 1, 128/255 =
// about 0.502 and 0, and alpha keeps its initial 1. The colour is written only when every digit is
// valid.
bool ParseHexColor(std::string_view text, Color& out) {
    // Only these lengths leave whole pairs after the '#', so the inner loop cannot read past the
    // end.
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 1, k = 0; i < text.size(); i += 2, ++k) {
        int v = 0;
        for (size_t d = i; d < i + 2; ++d) {
            // The cast to unsigned char is needed because tolower is undefined for negative char
            // values, which non-ASCII bytes can be.
            const char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(text[d])));
            int digit;
            if (ch >= '0' && ch <= '9') digit = ch - '0';
            else if (ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
            else return false;
            v = v * 16 + digit;
        }
        c[k] = static_cast<float>(v) / 255.0f;
    }
    out = Color{c[0], c[1], c[2], c[3]};
    return true;
}

// The caller's array must have room for max floats. A failure at a later element leaves the
// earlier ones written, so callers pass a local array and copy it on success; slots beyond the
// JSON array's size keep what the caller put there.
bool FieldCodec::Numbers(const nlohmann::json& j, int min, int max, float* out, DecodeContext& ctx) {
    const std::string what = min == max ? fmt::format("an array of {} numbers", min)
                                        : fmt::format("an array of {} to {} numbers", min, max);
    if (!j.is_array() || static_cast<int>(j.size()) < min || static_cast<int>(j.size()) > max)
        return ctx.Fail(fmt::format("expected {}, got {}", what,
                                    j.is_array() ? fmt::format("{} values", j.size()) : JsonKindName(j)));
    for (size_t i = 0; i < j.size(); ++i) {
        DecodeScope scope(ctx, i);
        if (!Decode(j[i], out[i], ctx)) return false;
    }
    return true;
}

bool FieldCodec::Decode(const nlohmann::json& j, Quat& out, DecodeContext& ctx) {
    float e[3];
    if (!Numbers(j, 3, 3, e, ctx)) return false;
    out = Rotation::Euler(Vec3(e[0], e[1], e[2]));
    return true;
}

bool FieldCodec::Decode(const nlohmann::json& j, Color& out, DecodeContext& ctx) {
    if (j.is_string()) {
        if (!ParseHexColor(j.get_ref<const std::string&>(), out))
            return ctx.Fail(fmt::format("'{}' is not a colour (#RRGGBB or #RRGGBBAA)", j.get_ref<const std::string&>()));
        return true;
    }
    // Three numbers leave the preset alpha of 1, so the colour is opaque.
    float c[4] = {1, 1, 1, 1};
    if (!j.is_array()) return Expected(j, "a colour ([r, g, b], [r, g, b, a] or \"#RRGGBB\")", ctx);
    if (!Numbers(j, 3, 4, c, ctx)) return false;
    out = Color{c[0], c[1], c[2], c[3]};
    return true;
}

bool FieldCodec::Decode(const nlohmann::json& j, Curve& out, DecodeContext& ctx) {
    if (!j.is_array()) return Expected(j, "an array of curve keys", ctx);
    Curve curve;
    for (size_t i = 0; i < j.size(); ++i) {
        DecodeScope scope(ctx, i);
        Keyframe key;
        const nlohmann::json& k = j[i];
        if (k.is_object()) {
            for (const auto& [name, value] : k.items()) {
                // Pushed before the lookup so that the error for an unknown field points at the
                // field itself.
                DecodeScope field(ctx, name);
                float* target = name == "time"    ? &key.time
                                : name == "value" ? &key.value
                                : name == "in"    ? &key.inTangent
                                : name == "out"   ? &key.outTangent
                                                  : nullptr;
                if (!target) return ctx.Fail(fmt::format("unknown curve key field '{}' (time, value, in, out)", name));
                if (!Decode(value, *target, ctx)) return false;
            }
            if (!k.contains("time") || !k.contains("value")) return ctx.Fail("a curve key needs a time and a value");
        } else {
            float v[4] = {0, 0, 0, 0};
            if (!Numbers(k, 2, 4, v, ctx)) return false;
            // Numbers lets 2 to 4 values through, so a key with only one tangent has to be refused
            // here.
            if (k.size() == 3) return ctx.Fail("a curve key has 2 values (time, value) or 4 (with both tangents)");
            key = Keyframe{v[0], v[1], v[2], v[3]};
        }
        // A negative result is taken to mean that the time is already in use, so a duplicate time
        // fails the whole curve.
        if (curve.AddKey(key) < 0) return ctx.Fail(fmt::format("a key already sits at time {}", key.time));
    }
    out = std::move(curve);
    return true;
}

bool FieldCodec::Decode(const nlohmann::json& j, SoundRef& out, DecodeContext& ctx) {
    if (!j.is_string()) return Expected(j, "a sound name", ctx);
    const std::string& name = j.get_ref<const std::string&>();
    // An empty name skips the lookup and is stored as an empty reference.
    if (!name.empty() && !ctx.registry().KnowsSound(name)) return ctx.Fail(fmt::format("unknown sound '{}'", name));
    out.name = name;
    return true;
}

const EnumTable* FieldCodec::FindEnum(DecodeContext& ctx, const std::type_info& type) {
    return ctx.registry().FindEnum(type);
}

// Walks the keys present in the JSON, so a field that is not mentioned keeps the value the object
// already had. Fields decoded before a failure stay written, so after false the object may be
// partly filled.
bool DecodeFields(const nlohmann::json& j, void* object, const std::vector<FieldInfo>& fields, const char* typeName,
                  DecodeContext& ctx) {
    if (!j.is_object()) return FieldCodec::Expected(j, "an object", ctx);
    for (const auto& [name, value] : j.items()) {
        const FieldInfo* field = nullptr;
        for (const FieldInfo& f : fields)
            if (f.name == name) field = &f;
        DecodeScope scope(ctx, name);
        if (!field) {
            std::string known;
            for (const FieldInfo& f : fields) known += (known.empty() ? "" : ", ") + f.name;
            return ctx.Fail(fmt::format("{} has no field '{}'{}", typeName, name,
                                        known.empty() ? std::string(" (it has no fields)") : " (fields: " + known + ")"));
        }
        if (!field->decode(value, object, ctx)) return false;
    }
    return true;
}

} // namespace engine
