/*
 * Reads a JSON input script into three event lists, for touches, the pad and keys, and refuses
 * anything malformed instead of repairing it. Helpers check one value each and report a problem by
 * throwing through Fail; Parse catches that and turns it into a message naming the source, the
 * place and the reason. Times may not run backwards within a list, but the lists are not compared
 * with each other. The parsers also follow state, so a finger cannot move before it lands, nor a
 * pad button change while the pad is unplugged.
 */
#include "input/TouchScript.h"
#include "core/JsonText.h"
#include "core/TextFile.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

using nlohmann::json;

// Carries the place in the script, such as touches[3].x, apart from the reason, so that Parse can
// put the source name in front of both.
struct ScriptError {
    std::string where;
    std::string reason;
};

// Being noreturn lets the helpers use a value right after its check, and lets Phase end without a
// return.
[[noreturn]] void Fail(std::string where, std::string reason) {
    throw ScriptError{std::move(where), std::move(reason)};
}

// Reads a required number, with both bounds allowed. For x with bounds 0 and 1, the value 1.5 in
// the fourth touch ends as "touches[3].x: 1.5 is outside [0, 1]", after the source name.
double Number(const json& entry, const std::string& at, const char* key, double lo, double hi) {
    const auto it = entry.find(key);
    const std::string where = fmt::format("{}.{}", at, key);
    if (it == entry.end()) Fail(where, "missing");
    if (!it->is_number()) Fail(where, "expected a number");
    const double v = it->get<double>();
    if (!std::isfinite(v) || v < lo || v > hi) Fail(where, fmt::format("{} is outside [{}, {}]", v, lo, hi));
    return v;
}

// Matches the phase name exactly, case included. The script spells it "cancelled", unlike the
// enumerator.
TouchPhase Phase(const json& entry, const std::string& at) {
    const auto it = entry.find("phase");
    const std::string where = at + ".phase";
    if (it == entry.end()) Fail(where, "missing");
    if (!it->is_string()) Fail(where, "expected a string");
    const std::string name = it->get<std::string>();
    static const std::pair<const char*, TouchPhase> kPhases[] = {{"began", TouchPhase::Began},
                                                                 {"moved", TouchPhase::Moved},
                                                                 {"stationary", TouchPhase::Stationary},
                                                                 {"ended", TouchPhase::Ended},
                                                                 {"cancelled", TouchPhase::Canceled}};
    for (const auto& [key, phase] : kPhases)
        if (name == key) return phase;
    Fail(where, fmt::format("unknown phase \"{}\" (began, moved, stationary, ended, cancelled)", name));
}

bool Bool(const json& entry, const std::string& at, const char* key) {
    const auto it = entry.find(key);
    const std::string where = fmt::format("{}.{}", at, key);
    if (it == entry.end()) Fail(where, "missing");
    if (!it->is_boolean()) Fail(where, "expected true or false");
    return it->get<bool>();
}

// The key must be present: unlike Number and Bool, this dereferences the iterator without a test.
// ParsePad calls it only after contains has found the key.
std::string Name(const json& entry, const std::string& at, const char* key) {
    const auto it = entry.find(key);
    if (!it->is_string()) Fail(fmt::format("{}.{}", at, key), "expected a string");
    return it->get<std::string>();
}

// Builds the comma-separated list of valid names for an error message. It walks the enum from 0 to
// Count, so a new button or axis shows up without a change here.
std::string PadNames(bool buttons) {
    std::string list;
    const size_t n = buttons ? static_cast<size_t>(PadButton::Count) : static_cast<size_t>(PadAxis::Count);
    for (size_t i = 0; i < n; ++i) {
        if (i) list += ", ";
        list += buttons ? PadButtonName(static_cast<PadButton>(i)) : PadAxisName(static_cast<PadAxis>(i));
    }
    return list;
}

// Parses the optional keys array, where an entry is a single press with a time and a key name. A
// new key needs adding both to the table and to the list in the error message, which is written
// out by hand.
std::vector<TouchScriptKeyPress> KeyPresses(const json& keys) {
    if (!keys.is_array()) Fail("keys", "expected an array");
    static const std::pair<const char*, KeyCode> kKeys[] = {
        {"W", KeyCode::W},         {"A", KeyCode::A},           {"S", KeyCode::S},
        {"D", KeyCode::D},         {"Up", KeyCode::UpArrow},    {"Down", KeyCode::DownArrow},
        {"Left", KeyCode::LeftArrow}, {"Right", KeyCode::RightArrow}, {"R", KeyCode::R},
        {"Escape", KeyCode::Escape}, {"Space", KeyCode::Space}, {"Return", KeyCode::Return},
        {"Tab", KeyCode::Tab}};
    std::vector<TouchScriptKeyPress> presses;
    presses.reserve(keys.size());
    double last = 0.0;
    for (size_t i = 0; i < keys.size(); ++i) {
        const json& entry = keys[i];
        const std::string at = fmt::format("keys[{}]", i);
        if (!entry.is_object()) Fail(at, "expected an object");
        // Unknown members are errors, so a misspelt name is reported and not silently ignored.
        for (auto it = entry.begin(); it != entry.end(); ++it)
            if (it.key() != "t" && it.key() != "key") Fail(fmt::format("{}.{}", at, it.key()), "unknown key");
        TouchScriptKeyPress press;
        press.time = Number(entry, at, "t", 0.0, 1e7);
        // Equal times are allowed: 0.5, 0.5, 1.0 passes, while 0.5 followed by 0.4 fails.
        if (press.time < last)
            Fail(at + ".t", fmt::format("{} is earlier than the entry before ({})", press.time, last));
        last = press.time;
        const auto key = entry.find("key");
        if (key == entry.end()) Fail(at + ".key", "missing");
        if (!key->is_string()) Fail(at + ".key", "expected a string");
        const std::string name = key->get<std::string>();
        for (const auto& [n, code] : kKeys)
            if (name == n) press.key = code;
        // The lookup writes press.key only on a match, so this test relies on a fresh press
        // starting out as None.
        if (press.key == KeyCode::None)
            Fail(at + ".key", fmt::format("unknown key \"{}\" (W, A, S, D, Up, Down, Left, Right, R, Escape, "
                                          "Space, Return, Tab)",
                                          name));
        presses.push_back(press);
    }
    return presses;
}

// Parses the pad array, whose entries plug the pad in or out, set a button or move an axis. The
// pad starts unplugged, so a button or axis entry is valid only after one with connected true, and
// again not after one with connected false.
std::vector<PadScriptEvent> ParsePad(const json& pad) {
    if (!pad.is_array()) Fail("pad", "expected an array");
    std::vector<PadScriptEvent> events;
    events.reserve(pad.size());
    bool connected = false;
    double last = 0.0;
    for (size_t i = 0; i < pad.size(); ++i) {
        const json& entry = pad[i];
        const std::string at = fmt::format("pad[{}]", i);
        if (!entry.is_object()) Fail(at, "expected an object");
        const bool isConnect = entry.contains("connected"), isButton = entry.contains("button"),
                   isAxis = entry.contains("axis");
        // The member that is present decides the kind of entry, so two of them would be ambiguous
        // and none would say nothing.
        if (int(isConnect) + int(isButton) + int(isAxis) != 1)
            Fail(at, "expected exactly one of \"connected\", \"button\" or \"axis\"");
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            const std::string& k = it.key();
            // The allowed members depend on the kind: "down" goes with a button and "value" with
            // an axis, and mixing them up is an error.
            const bool known = k == "t" || (isConnect && k == "connected") || (isButton && (k == "button" || k == "down")) ||
                               (isAxis && (k == "axis" || k == "value"));
            if (!known) Fail(fmt::format("{}.{}", at, k), "unknown key");
        }
        PadScriptEvent e;
        e.time = Number(entry, at, "t", 0.0, 1e7);
        if (e.time < last) Fail(at + ".t", fmt::format("{} is earlier than the entry before ({})", e.time, last));
        last = e.time;
        if (isConnect) {
            e.kind = PadScriptEvent::Kind::Connect;
            // Also updates the running plug state that the later entries are checked against.
            e.down = connected = Bool(entry, at, "connected");
        } else {
            if (!connected) Fail(at, "the pad is not plugged in here");
            if (isButton) {
                e.kind = PadScriptEvent::Kind::Button;
                const std::string name = Name(entry, at, "button");
                const auto b = ParsePadButton(name);
                if (!b) Fail(at + ".button", fmt::format("unknown button \"{}\" ({})", name, PadNames(true)));
                e.button = *b;
                e.down = Bool(entry, at, "down");
            } else {
                e.kind = PadScriptEvent::Kind::Axis;
                const std::string name = Name(entry, at, "axis");
                const auto a = ParsePadAxis(name);
                if (!a) Fail(at + ".axis", fmt::format("unknown axis \"{}\" ({})", name, PadNames(false)));
                e.axis = *a;
                // The same ranges as InputState::SetPadAxis, but here a trigger value of -0.2 is
                // an error where the state would clamp it to 0.
                const bool trigger = *a == PadAxis::LeftTrigger || *a == PadAxis::RightTrigger;
                e.value = static_cast<float>(Number(entry, at, "value", trigger ? 0.0 : -1.0, 1.0));
            }
        }
        events.push_back(e);
    }
    return events;
}

} // namespace

// Checks the whole script before touching out, so on failure out keeps its former contents and
// error says what was wrong. On success error is left as it was. The pad and keys are parsed
// before the touches, so their mistakes are reported first.
bool TouchScript::Parse(std::string_view text, std::string_view source, TouchScript& out,
                        std::string& error) {
    json root;
    if (std::string why; !ParseJsonText(text, root, why)) {
        error = fmt::format("{}: {}", source, why);
        return false;
    }
    try {
        if (!root.is_object()) Fail("(top level)", "expected an object with \"touches\"");
        for (auto it = root.begin(); it != root.end(); ++it)
            if (it.key() != "touches" && it.key() != "pad" && it.key() != "keys") Fail(it.key(), "unknown key");
        std::vector<PadScriptEvent> pad;
        if (const auto p = root.find("pad"); p != root.end()) pad = ParsePad(*p);
        std::vector<TouchScriptKeyPress> keys;
        if (const auto k = root.find("keys"); k != root.end()) keys = KeyPresses(*k);
        // A script may drive the pad or the keys alone.
        static const json kNone = json::array();
        const auto found = root.find("touches");
        if (found == root.end() && !root.contains("pad") && !root.contains("keys")) Fail("touches", "missing");
        // Points at the script's own array to avoid a copy, or at the static empty one, which
        // outlives this call.
        const json* touches = found == root.end() ? &kNone : &*found;
        if (!touches->is_array()) Fail("touches", "expected an array");

        std::vector<TouchScriptEvent> events;
        events.reserve(touches->size());
        std::map<int32_t, bool> down;
        double last = 0.0;
        for (size_t i = 0; i < touches->size(); ++i) {
            const json& entry = (*touches)[i];
            const std::string at = fmt::format("touches[{}]", i);
            if (!entry.is_object()) Fail(at, "expected an object");
            for (auto it = entry.begin(); it != entry.end(); ++it)
                if (it.key() != "t" && it.key() != "finger" && it.key() != "phase" && it.key() != "x" &&
                    it.key() != "y")
                    Fail(fmt::format("{}.{}", at, it.key()), "unknown key");
            TouchScriptEvent e;
            e.time = Number(entry, at, "t", 0.0, 1e7);
            if (e.time < last)
                Fail(at + ".t", fmt::format("{} is earlier than the entry before ({})", e.time, last));
            last = e.time;
            const auto finger = entry.find("finger");
            if (finger == entry.end()) Fail(at + ".finger", "missing");
            // The type test comes first because get on a non-number throws the JSON library's own
            // exception, which the catch below does not handle. The range is tested in 64 bits,
            // before the cast could wrap a large value. A finger written as 1.0 is refused, since
            // the library stores it as a float.
            if (!finger->is_number_integer() || finger->get<int64_t>() < 0 ||
                finger->get<int64_t>() > kMaxFinger)
                Fail(at + ".finger", fmt::format("expected a whole number in [0, {}]", kMaxFinger));
            e.finger = static_cast<int32_t>(finger->get<int64_t>());
            e.phase = Phase(entry, at);
            // Both coordinates are required in every phase, also when a finger ends or is
            // cancelled.
            e.position = Vec2(static_cast<float>(Number(entry, at, "x", 0.0, 1.0)),
                              static_cast<float>(Number(entry, at, "y", 0.0, 1.0)));
            // A reference into the map, so the writes below are remembered for later entries; a
            // finger not seen before starts as false. Began, moved, ended, began is accepted for
            // one finger, but moved straight after ended is not. A finger may still be down when
            // the list ends.
            bool& held = down[e.finger];
            if (e.phase == TouchPhase::Began) {
                if (held)
                    Fail(at + ".phase", fmt::format("finger {} begins again without having ended", e.finger));
                held = true;
            } else {
                if (!held) Fail(at + ".phase", fmt::format("finger {} is not down here", e.finger));
                if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled) held = false;
            }
            events.push_back(e);
        }
        // Reached only when all three lists have passed.
        out.events_ = std::move(events);
        out.pad_ = std::move(pad);
        out.keys_ = std::move(keys);
        return true;
    } catch (const ScriptError& e) {
        error = fmt::format("{}: {}: {}", source, e.where, e.reason);
        return false;
    }
}

// The path serves as the source name, so read errors and script errors both begin with it.
bool TouchScript::LoadFile(const std::filesystem::path& path, TouchScript& out, std::string& error) {
    std::string why;
    const std::optional<std::string> text = ReadTextFile(path, &why);
    if (!text) {
        error = fmt::format("{}: {}", path.string(), why);
        return false;
    }
    return Parse(*text, path.string(), out, error);
}

} // namespace engine
