/*
 * Turns the JSON text of a controller into an AnimatorControllerDef in which names are replaced by
 * indices. Parse reads the parameters first, then for each layer its states and after them its
 * transitions, because conditions and transitions look up names that must already be stored. The
 * Reader carries the path of the value being read, and its checks write the first failure to the
 * caller's error string and return false, which each caller passes up. The result is built in a
 * local object and moved out at the end, so a failed parse leaves the caller's definition as it
 * was.
 */
#include "animation/AnimatorControllerDef.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/JsonText.h"

namespace engine {

namespace {

using nlohmann::json;

// Parsing state: the JSON pointer of the value being read, for error lines.
class Reader {
public:
    explicit Reader(std::string& error) : error_(error) {}

    // Returns false so that callers can report and leave in one statement. The path is copied into
    // the message here, before the open scopes unwind and shorten it. A typical result is
    // "/layers/0/states/2/length: expected a number".
    bool Fail(std::string_view reason) {
        error_ = fmt::format("{}: {}", path_.empty() ? std::string("/") : path_, reason);
        return false;
    }
    // Adds one step to the path for its lifetime and cuts the path back to the saved size on
    // destruction. With the path "/layers/0" of 9 characters, a "states" scope makes it
    // "/layers/0/states" and then restores 9. Scopes must therefore end in reverse order of
    // creation, as block scoping ensures.
    struct Scope {
        Scope(Reader& r, std::string_view key) : r_(r), size_(r.path_.size()) { r.path_ += fmt::format("/{}", key); }
        Scope(Reader& r, size_t index) : r_(r), size_(r.path_.size()) { r.path_ += fmt::format("/{}", index); }
        ~Scope() { r_.path_.resize(size_); }
        Reader& r_;
        size_t size_;
    };

    // A missing optional key leaves `out` alone, so the caller's starting value acts as the
    // default. A key that is present must hold a non-empty string, even when it is optional.
    bool String(const json& obj, const char* key, std::string& out, bool required) {
        const auto it = obj.find(key);
        if (it == obj.end()) return required ? Fail(fmt::format("missing \"{}\"", key)) : true;
        Scope s(*this, key);
        if (!it->is_string() || it->get_ref<const std::string&>().empty()) return Fail("expected a non-empty string");
        out = it->get<std::string>();
        return true;
    }
    // A missing key is accepted and leaves `out` at its default. The bounds are inclusive.
    bool Number(const json& obj, const char* key, float& out, float min, float max) {
        const auto it = obj.find(key);
        if (it == obj.end()) return true;
        Scope s(*this, key);
        if (!it->is_number()) return Fail("expected a number");
        const double v = it->get<double>();
        // Checked as a double, before narrowing, so a value too large for a float is refused and
        // does not reach the cast.
        if (!std::isfinite(v) || v < min || v > max) return Fail(fmt::format("{} is outside [{}, {}]", v, min, max));
        out = static_cast<float>(v);
        return true;
    }
    bool Bool(const json& obj, const char* key, bool& out) {
        const auto it = obj.find(key);
        if (it == obj.end()) return true;
        Scope s(*this, key);
        if (!it->is_boolean()) return Fail("expected true or false");
        out = it->get<bool>();
        return true;
    }
    bool Int(const json& obj, const char* key, int32_t& out) {
        const auto it = obj.find(key);
        if (it == obj.end()) return true;
        Scope s(*this, key);
        // A number written as 3.0 is refused, since the JSON library stores it as floating point.
        if (!it->is_number_integer()) return Fail("expected an integer");
        // Read at 64 bits so that 3000000000 reaches the range check and is not cut to 32 bits
        // first.
        const int64_t v = it->get<int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) return Fail("integer out of range");
        out = static_cast<int32_t>(v);
        return true;
    }
    // A missing key gives the shared empty array, so callers loop zero times without a special
    // case. Null means the key holds something else and the error is already written. The pointer
    // refers into `obj` or this Reader and must not outlive them.
    const json* Array(const json& obj, const char* key) {
        const auto it = obj.find(key);
        if (it == obj.end()) return &empty_;
        if (!it->is_array()) {
            Scope s(*this, key);
            Fail("expected an array");
            return nullptr;
        }
        return &*it;
    }

private:
    std::string& error_;
    std::string path_;
    json empty_ = json::array();
};

// Upper bound for a clip length: one hour.
constexpr float kMaxSeconds = 3600.0f;

// Matching is exact and case-sensitive. Unknown text leaves `out` unchanged and returns false, and
// the caller writes the error.
bool ParseType(std::string_view text, AnimParamType& out) {
    if (text == "bool") out = AnimParamType::Bool;
    else if (text == "int") out = AnimParamType::Int;
    else if (text == "float") out = AnimParamType::Float;
    else if (text == "trigger") out = AnimParamType::Trigger;
    else return false;
    return true;
}

bool ParseMode(std::string_view text, AnimConditionMode& out) {
    if (text == "if") out = AnimConditionMode::If;
    else if (text == "ifNot") out = AnimConditionMode::IfNot;
    else if (text == "greater") out = AnimConditionMode::Greater;
    else if (text == "less") out = AnimConditionMode::Less;
    else if (text == "equals") out = AnimConditionMode::Equals;
    else if (text == "notEqual") out = AnimConditionMode::NotEqual;
    else return false;
    return true;
}

// Keeps conditions meaningful for how the controller stores values: bools and triggers are only
// tested for set or not set, ints and floats are ordered, and equality is left to ints because
// they are held as whole numbers.
bool ModeFits(AnimConditionMode mode, AnimParamType type) {
    switch (mode) {
    case AnimConditionMode::If:
    case AnimConditionMode::IfNot: return type == AnimParamType::Bool || type == AnimParamType::Trigger;
    case AnimConditionMode::Greater:
    case AnimConditionMode::Less: return type == AnimParamType::Int || type == AnimParamType::Float;
    case AnimConditionMode::Equals:
    case AnimConditionMode::NotEqual: return type == AnimParamType::Int;
    }
    return false;
}

// The length has to be read before the events, because each event time is checked against it.
bool ParseState(Reader& r, const json& j, AnimStateDef& state) {
    if (!j.is_object()) return r.Fail("expected an object");
    if (!r.String(j, "name", state.name, true)) return false;
    if (!r.Number(j, "length", state.length, 0.0f, kMaxSeconds)) return false;
    // The range check above lets 0 through, but the controller divides by the length to get
    // normalized time and loop numbers, so 0 is refused here.
    if (state.length <= 0) {
        Reader::Scope s(r, "length");
        return r.Fail("a clip length must be above 0");
    }
    if (!r.Bool(j, "loop", state.loop) || !r.Number(j, "speed", state.speed, 0.0f, 100.0f)) return false;
    const json* events = r.Array(j, "events");
    if (!events) return false;
    Reader::Scope es(r, "events");
    for (size_t i = 0; i < events->size(); ++i) {
        Reader::Scope s(r, i);
        const json& e = (*events)[i];
        if (!e.is_object()) return r.Fail("expected an object");
        AnimEventDef ev;
        if (!r.Number(e, "time", ev.time, 0.0f, state.length)) return false;
        if (!r.String(e, "function", ev.function, true)) return false;
        if (!r.Int(e, "int", ev.intParameter) || !r.Number(e, "float", ev.floatParameter, -1e9f, 1e9f)) return false;
        // Read by hand because an empty string is a valid event argument, while String() would
        // refuse it.
        if (e.contains("string")) {
            Reader::Scope ss(r, "string");
            if (!e["string"].is_string()) return r.Fail("expected a string");
            ev.stringParameter = e["string"].get<std::string>();
        }
        state.events.push_back(std::move(ev));
    }
    // The controller sends events in stored order, so they are sorted by time. The stable sort
    // keeps events with equal times in file order.
    std::stable_sort(state.events.begin(), state.events.end(),
                     [](const AnimEventDef& a, const AnimEventDef& b) { return a.time < b.time; });
    return true;
}

// `layer` must already hold all its states and `def` all its parameters, since names are resolved
// to indices here. An unknown name fails the whole parse.
bool ParseTransition(Reader& r, const json& j, const AnimatorControllerDef& def, const AnimLayerDef& layer,
                     AnimTransitionDef& t) {
    if (!j.is_object()) return r.Fail("expected an object");
    std::string from = "any", to;
    if (!r.String(j, "from", from, false) || !r.String(j, "to", to, true)) return false;
    // For "any", t.from keeps its default. A named source becomes the state's index in this layer.
    if (from != "any") {
        t.from = layer.FindState(from);
        if (t.from < 0) {
            Reader::Scope s(r, "from");
            return r.Fail(fmt::format("no state named '{}' in layer '{}'", from, layer.name));
        }
    }
    t.to = layer.FindState(to);
    if (t.to < 0) {
        Reader::Scope s(r, "to");
        return r.Fail(fmt::format("no state named '{}' in layer '{}'", to, layer.name));
    }
    if (!r.Number(j, "exitTime", t.exitTime, 0.0f, 1000.0f)) return false;
    const json* conditions = r.Array(j, "conditions");
    if (!conditions) return false;
    Reader::Scope cs(r, "conditions");
    for (size_t i = 0; i < conditions->size(); ++i) {
        Reader::Scope s(r, i);
        const json& c = (*conditions)[i];
        if (!c.is_object()) return r.Fail("expected an object");
        // The mode defaults to "if", which only fits bools and triggers, so a condition on an int
        // or float has to name its mode.
        std::string param, mode = "if";
        if (!r.String(c, "parameter", param, true) || !r.String(c, "mode", mode, false)) return false;
        AnimConditionDef cond;
        cond.parameter = def.FindParameter(param);
        if (cond.parameter < 0) return r.Fail(fmt::format("no parameter named '{}'", param));
        if (!ParseMode(mode, cond.mode))
            return r.Fail(fmt::format("'{}' is not a condition mode (if, ifNot, greater, less, equals, notEqual)", mode));
        // cond.parameter is known to be a valid index by now, so it can be used to look up the
        // declared type.
        if (!ModeFits(cond.mode, def.parameters[static_cast<size_t>(cond.parameter)].type))
            return r.Fail(fmt::format("mode '{}' does not apply to parameter '{}'", mode, param));
        if (!r.Number(c, "threshold", cond.threshold, -1e9f, 1e9f)) return false;
        t.conditions.push_back(cond);
    }
    // The file can only give an exit time of 0 or more, so a negative value here means none was
    // given. With neither an exit time nor conditions, the transition would be taken as soon as
    // its source state was entered.
    if (t.conditions.empty() && t.exitTime < 0) return r.Fail("a transition needs conditions or an exit time");
    return true;
}

} // namespace

// The index returned is what transitions and the controller's layer state store, so the order of
// `states` must not change once transitions are resolved. Names compare exactly, and -1 means not
// found.
int AnimLayerDef::FindState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

// The index also selects the value in the controller's parameter array, which is filled in the
// same order.
int AnimatorControllerDef::FindParameter(std::string_view paramName) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == paramName) return static_cast<int>(i);
    return -1;
}

// On failure `error` holds one line with the path and reason. On success it is not written.
bool AnimatorControllerDef::Parse(std::string_view text, AnimatorControllerDef& out, std::string& error) {
    Reader r(error);
    json j;
    if (std::string why; !ParseJsonText(text, j, why)) {
        // Nothing has been read yet, so the root path is written by hand in the same form that
        // Fail uses.
        error = "/: " + why;
        return false;
    }
    if (!j.is_object()) return r.Fail("expected an object with \"parameters\" and \"layers\"");
    AnimatorControllerDef def;
    // The name does not come from the text. It is carried over so that the final move does not
    // wipe what the caller set.
    def.name = out.name;

    const json* params = r.Array(j, "parameters");
    if (!params) return false;
    {
        // This block ends the "parameters" scope before the layers are read, so later errors do
        // not carry its path.
        Reader::Scope ps(r, "parameters");
        for (size_t i = 0; i < params->size(); ++i) {
            Reader::Scope s(r, i);
            const json& p = (*params)[i];
            if (!p.is_object()) return r.Fail("expected an object");
            AnimParamDef param;
            std::string type;
            if (!r.String(p, "name", param.name, true) || !r.String(p, "type", type, true)) return false;
            if (!ParseType(type, param.type)) return r.Fail(fmt::format("'{}' is not a parameter type (bool, int, float, trigger)", type));
            if (p.contains("default")) {
                Reader::Scope ds(r, "default");
                const json& d = p["default"];
                // Both forms are accepted for each parameter type: true on a float gives 1.
                // Fitting the value to the type is left to the controller's SetDefinition.
                if (d.is_boolean()) param.defaultValue = d.get<bool>() ? 1.0f : 0.0f;
                else if (d.is_number() && std::fabs(d.get<double>()) <= 3.0e38) param.defaultValue = d.get<float>();
                else return r.Fail("expected a number or true/false");
            }
            // Tested before the push, or the parameter would find itself. Names are unique across
            // types, so a bool and a float cannot share one.
            if (def.FindParameter(param.name) >= 0) return r.Fail(fmt::format("parameter '{}' is declared twice", param.name));
            def.parameters.push_back(std::move(param));
        }
    }

    const json* layers = r.Array(j, "layers");
    if (!layers) return false;
    // This also catches a missing "layers" key, for which Array returns the empty array.
    if (layers->empty()) return r.Fail("a controller needs at least one layer");
    Reader::Scope ls(r, "layers");
    for (size_t li = 0; li < layers->size(); ++li) {
        Reader::Scope s(r, li);
        const json& l = (*layers)[li];
        if (!l.is_object()) return r.Fail("expected an object");
        AnimLayerDef layer;
        if (!r.String(l, "name", layer.name, true) || !r.Number(l, "weight", layer.weight, 0.0f, 1.0f)) return false;
        const json* states = r.Array(l, "states");
        if (!states) return false;
        if (states->empty()) return r.Fail("a layer needs at least one state");
        {
            // Closing this scope before "defaultState" is read makes its errors point at the
            // layer's own key and not below "states".
            Reader::Scope ss(r, "states");
            for (size_t si = 0; si < states->size(); ++si) {
                Reader::Scope s2(r, si);
                AnimStateDef state;
                if (!ParseState(r, (*states)[si], state)) return false;
                if (layer.FindState(state.name) >= 0) return r.Fail(fmt::format("state '{}' is declared twice", state.name));
                layer.states.push_back(std::move(state));
            }
        }
        std::string defaultState;
        if (!r.String(l, "defaultState", defaultState, false)) return false;
        // String() refuses empty text, so an empty value here means the key was absent, and the
        // layer keeps its initial default state.
        if (!defaultState.empty()) {
            layer.defaultState = layer.FindState(defaultState);
            if (layer.defaultState < 0) {
                Reader::Scope ds(r, "defaultState");
                return r.Fail(fmt::format("no state named '{}'", defaultState));
            }
        }
        const json* transitions = r.Array(l, "transitions");
        if (!transitions) return false;
        Reader::Scope ts(r, "transitions");
        // Transitions keep their file order, which the controller uses as priority.
        for (size_t ti = 0; ti < transitions->size(); ++ti) {
            Reader::Scope s2(r, ti);
            AnimTransitionDef t;
            if (!ParseTransition(r, (*transitions)[ti], def, layer, t)) return false;
            layer.transitions.push_back(std::move(t));
        }
        def.layers.push_back(std::move(layer));
    }
    // Reached only when everything above passed, so `out` receives a complete definition or is
    // left untouched.
    out = std::move(def);
    return true;
}

} // namespace engine
