/*
 * Converts a run's inputs to JSON text and back, and compares two runs' inputs. Loading reads the
 * file and hands its text to the parser, whose helpers throw the place and reason of the first bad
 * value; the parser catches that and returns false with one line of text. Saving serialises
 * everything first, then writes the file. A new frame field has to be added to the accepted keys,
 * the parser, the writer and the comparison together.
 */
#include "InputRecording.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "input/KeyCode.h"
#include "AppOptions.h"
#include "core/JsonText.h"
#include "core/TextFile.h"
#include "store/DurableFile.h"

namespace {

using nlohmann::json;

// Carries a failure from any depth of the parsing helpers up to the catch in Parse. The place is a
// path into the JSON, such as frames[3].touches[0].
struct RecordingError {
    std::string where;
    std::string reason;
};

[[noreturn]] void Fail(std::string where, std::string reason) {
    throw RecordingError{std::move(where), std::move(reason)};
}

// Used for both reading and writing, so the two directions share one spelling of each phase.
constexpr std::pair<const char*, engine::TouchPhase> kPhases[] = {
    {"began", engine::TouchPhase::Began},
    {"moved", engine::TouchPhase::Moved},
    {"stationary", engine::TouchPhase::Stationary},
    {"ended", engine::TouchPhase::Ended},
    {"cancelled", engine::TouchPhase::Canceled}};

// A phase that is not in the table is written as "began".
const char* PhaseName(engine::TouchPhase phase) {
    for (const auto& [name, p] : kPhases)
        if (p == phase) return name;
    return "began";
}

// Returns a reference into the parsed document, valid while that document lives. An empty prefix
// means the top level, so the error names "level" there but "frames[3].f" inside a frame.
const json& Member(const json& object, const std::string& at, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) Fail(at.empty() ? key : at + "." + key, "missing");
    return *it;
}

// Both bounds are inclusive. NaN compares false against either bound, so it needs the separate
// finite test.
double Number(const json& value, const std::string& where, double lo, double hi) {
    if (!value.is_number()) Fail(where, "expected a number");
    const double v = value.get<double>();
    if (!std::isfinite(v) || v < lo || v > hi) Fail(where, fmt::format("{} is outside [{}, {}]", v, lo, hi));
    return v;
}

// Both bounds are inclusive. A number written with a fraction part, even 1.0, is a float to the
// JSON library and is refused.
int64_t Whole(const json& value, const std::string& where, int64_t lo, int64_t hi) {
    if (!value.is_number_integer()) Fail(where, "expected a whole number");
    const int64_t v = value.get<int64_t>();
    if (v < lo || v > hi) Fail(where, fmt::format("{} is outside [{}, {}]", v, lo, hi));
    return v;
}

// Makes a misspelt optional key an error; otherwise it would be skipped silently and the replay
// would run without that data.
void OnlyKeys(const json& object, const std::string& at, std::initializer_list<const char*> keys) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const char* k : keys)
            known = known || it.key() == k;
        if (!known) Fail(at.empty() ? it.key() : at + "." + it.key(), "unknown key");
    }
}

// Reads a list of [code, bits] pairs, with codes from 0 to count - 1. Order is kept, because
// comparing two recordings compares these lists element by element.
std::vector<RecordedSwitch> Switches(const json& list, const std::string& at, int count) {
    if (!list.is_array()) Fail(at, "expected an array");
    std::vector<RecordedSwitch> out;
    std::set<int64_t> seen;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = fmt::format("{}[{}]", at, i);
        const json& entry = list[i];
        if (!entry.is_array() || entry.size() != 2) Fail(where, "expected [code, bits]");
        RecordedSwitch s;
        const int64_t code = Whole(entry[0], where + "[0]", 0, count - 1);
        // Two entries for one code could contradict each other, so the second is refused even when
        // its bits are the same.
        if (!seen.insert(code).second) Fail(where, fmt::format("code {} is listed twice", code));
        s.code = static_cast<uint8_t>(code);
        // The bits are a union of 1, 2 and 4, hence at most 7. Zero is refused since an idle
        // switch has no entry; [9, 3] reads as code 9 held and pressed.
        s.bits = static_cast<uint8_t>(Whole(entry[1], where + "[1]", 1, 7));
        out.push_back(s);
    }
    return out;
}

// Each pair starts with a number, so the JSON library builds a two-element array from the braces
// and not an object member.
json SwitchesJson(const std::vector<RecordedSwitch>& list) {
    json out = json::array();
    for (const RecordedSwitch& s : list)
        out.push_back({s.code, s.bits});
    return out;
}

// Takes exactly 16 lower-case hex digits; upper-case ones are refused, which leaves one spelling
// per hash.
bool IsHash(const json& v) {
    if (!v.is_string() || v.get_ref<const std::string&>().size() != 16) return false;
    for (char c : v.get_ref<const std::string&>())
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Order counts: the same fingers listed in another order are a difference. Positions are compared
// exactly, with no tolerance.
bool SameTouches(const std::vector<engine::Touch>& a, const std::vector<engine::Touch>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].fingerId != b[i].fingerId || a[i].phase != b[i].phase || a[i].position != b[i].position)
            return false;
    return true;
}

} // namespace

bool InputRecording::Parse(std::string_view text, std::string_view source, InputRecording& out,
                           std::string& error) {
    json root;
    if (std::string why; !engine::ParseJsonText(text, root, why)) {
        error = fmt::format("{}: {}", source, why);
        return false;
    }
    try {
        if (!root.is_object()) Fail("(top level)", "expected an object");
        // Format and version are checked before the key names, so a file of another version is
        // reported as such and not as having an unknown key.
        const json& format = Member(root, "", "format");
        if (!format.is_string() || format.get<std::string>() != kFormat)
            Fail("format", fmt::format("expected \"{}\": this is not an input recording", kFormat));
        const json& version = Member(root, "", "version");
        if (!version.is_number_integer()) Fail("version", "expected a whole number");
        if (version.get<int64_t>() != kVersion)
            Fail("version", fmt::format("version {} is not supported (this build reads version {})",
                                        version.dump(), kVersion));
        OnlyKeys(
            root, "",
            {"format", "version", "sessionName", "level", "frameTime", "screen", "frameCount", "frames", "checkpoints",
             "stateHash", "options", "arena"});

        // Everything is built in this local, so a throw from any later check simply drops the
        // half-filled recording.
        InputRecording r;
        const json& name = Member(root, "", "sessionName");
        if (!name.is_string()) Fail("sessionName", "expected a string");
        r.sessionName = name.get<std::string>();
        r.level = static_cast<int32_t>(Whole(Member(root, "", "level"), "level", -1, 9999));
        r.frameTime =
            static_cast<float>(Number(Member(root, "", "frameTime"), "frameTime", kMinFixedFrameTime, kMaxFixedFrameTime));
        const json& screen = Member(root, "", "screen");
        if (!screen.is_array() || screen.size() != 2) Fail("screen", "expected [width, height]");
        r.screen = engine::Vec2(static_cast<float>(Number(screen[0], "screen[0]", 1, 16384)),
                                static_cast<float>(Number(screen[1], "screen[1]", 1, 16384)));
        // At least one frame, so the highest index, frameCount - 1, is never negative. The upper
        // limit keeps the signed conversions further down within range.
        r.frameCount =
            static_cast<uint64_t>(Whole(Member(root, "", "frameCount"), "frameCount", 1, int64_t{1} << 40));

        // Without this block the list stays empty and the spacing keeps its default.
        if (auto it = root.find("checkpoints"); it != root.end()) {
            if (!it->is_object()) Fail("checkpoints", "expected {\"every\": frames, \"hashes\": [...]}");
            OnlyKeys(*it, "checkpoints", {"every", "hashes"});
            r.checkpointEvery = static_cast<uint32_t>(Whole(Member(*it, "checkpoints", "every"), "checkpoints.every", 1, 1 << 20));
            const json& hashes = Member(*it, "checkpoints", "hashes");
            if (!hashes.is_array()) Fail("checkpoints.hashes", "expected an array");
            for (size_t i = 0; i < hashes.size(); ++i) {
                if (!IsHash(hashes[i])) Fail(fmt::format("checkpoints.hashes[{}]", i), "expected 16 hex digits");
                r.checkpoints.push_back(hashes[i].get<std::string>());
            }
        }
        if (auto it = root.find("stateHash"); it != root.end()) {
            if (!IsHash(*it)) Fail("stateHash", "expected 16 hex digits");
            r.stateHash = it->get<std::string>();
        }
        if (auto it = root.find("options"); it != root.end()) {
            if (!it->is_object()) Fail("options", "expected an object");
            for (auto o = it->begin(); o != it->end(); ++o) {
                const std::string where = "options." + o.key();
                // The name is looked up first, so a wrong name gets the list of known options and
                // a wrong value gets the reason from Set.
                if (!GameOptions::Find(o.key())) Fail(where, "unknown option (" + GameOptions::NameList() + ")");
                // As the report writes them: bools as bools, numbers as whole numbers, steps as names.
                std::string text;
                // Set takes text, so each JSON type is turned into the words it would be typed as:
                // true becomes "true" and 3 becomes "3".
                if (o->is_boolean()) text = o->get<bool>() ? "true" : "false";
                else if (o->is_number_integer()) text = std::to_string(o->get<int64_t>());
                else if (o->is_string()) text = o->get<std::string>();
                else Fail(where, "expected a bool, a whole number or a name");
                std::string why;
                if (!r.options.Set(o.key(), text, why)) Fail(where, why);
            }
        }

        if (auto it = root.find("arena"); it != root.end()) {
            if (!it->is_string()) Fail("arena", "expected \"KIND:COUNT[,KIND:COUNT...]\"");
            std::string why;
            if (!ParseArenaList(it->get<std::string>(), r.arena, why)) Fail("arena", why);
            if (r.level < 0) Fail("arena", "an arena is fought in a level, but level is -1");
        }

        const json& frames = Member(root, "", "frames");
        if (!frames.is_array()) Fail("frames", "expected an array");
        r.frames.reserve(frames.size());
        std::set<int32_t> down; // fingers held after the frame before
        // Starting at -1 makes frame 0 the direct successor, so the gap test needs no special case
        // for the first entry.
        int64_t last = -1;
        for (size_t i = 0; i < frames.size(); ++i) {
            const std::string at = fmt::format("frames[{}]", i);
            const json& entry = frames[i];
            if (!entry.is_object()) Fail(at, "expected an object");
            OnlyKeys(entry, at, {"f", "touches", "keys", "buttons", "mouse", "padConnected", "padButtons", "padAxes"});
            RecordedFrame frame;
            const int64_t f =
                Whole(Member(entry, at, "f"), at + ".f", 0, static_cast<int64_t>(r.frameCount) - 1);
            // Repeated or reordered indexes fail here. After frame 3, an entry for frame 7 passes
            // if no finger is down; with one down it fails, naming frames 4 to 6.
            if (f <= last) Fail(at + ".f", fmt::format("frame {} does not come after frame {}", f, last));
            // A frame left out has no touches, so every finger must have ended before a gap.
            if (f != last + 1 && !down.empty())
                Fail(at + ".f", fmt::format("frames {} to {} are missing", last + 1, f - 1));
            last = f;
            frame.index = static_cast<uint64_t>(f);
            // The fingers listed in this frame, kept to catch duplicates and to check against
            // those still down from the frame before.
            std::set<int32_t> present;
            if (auto it = entry.find("touches"); it != entry.end()) {
                if (!it->is_array()) Fail(at + ".touches", "expected an array");
                for (size_t k = 0; k < it->size(); ++k) {
                    const std::string where = fmt::format("{}.touches[{}]", at, k);
                    const json& t = (*it)[k];
                    if (!t.is_array() || t.size() != 4) Fail(where, "expected [finger, phase, x, y]");
                    engine::Touch touch;
                    touch.fingerId = static_cast<int32_t>(Whole(t[0], where + "[0]", 0, INT32_MAX));
                    if (!t[1].is_string()) Fail(where + "[1]", "expected a phase name");
                    bool known = false;
                    for (const auto& [pname, phase] : kPhases)
                        if (t[1].get<std::string>() == pname) {
                            touch.phase = phase;
                            known = true;
                        }
                    if (!known) Fail(where + "[1]", fmt::format("unknown phase {}", t[1].dump()));
                    touch.position = engine::Vec2(static_cast<float>(Number(t[2], where + "[2]", -1e6, 1e6)),
                                                  static_cast<float>(Number(t[3], where + "[3]", -1e6, 1e6)));
                    // Must come before the phase test below, which looks at the previous frame
                    // alone and would accept the same finger twice.
                    if (!present.insert(touch.fingerId).second)
                        Fail(where, fmt::format("finger {} is listed twice", touch.fingerId));
                    const bool wasDown = down.count(touch.fingerId) > 0;
                    // A finger must begin when it is up, and any other phase needs it down.
                    // "began" on a held finger compares true with true and fails; "moved" on a
                    // lifted one compares false with false and fails too.
                    if ((touch.phase == engine::TouchPhase::Began) == wasDown)
                        Fail(where, fmt::format("finger {} {}", touch.fingerId,
                                                wasDown ? "is already down" : "is not down here"));
                    frame.touches.push_back(touch);
                }
            }
            // Runs even when the frame has no touches key: a finger still down must be listed in
            // each frame, as stationary if it did not move, until it ends or is cancelled.
            for (int32_t id : down)
                if (!present.count(id))
                    Fail(at + ".touches", fmt::format("finger {} vanished without ending", id));
            // Rebuilt from this frame's touches. A finger that ended or was cancelled drops out,
            // so its id may begin again in a later frame.
            down.clear();
            for (const engine::Touch& t : frame.touches)
                if (t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Canceled)
                    down.insert(t.fingerId);
            if (auto it = entry.find("keys"); it != entry.end())
                frame.keys = Switches(*it, at + ".keys", static_cast<int>(engine::KeyCode::Count));
            if (auto it = entry.find("buttons"); it != entry.end())
                frame.buttons = Switches(*it, at + ".buttons", engine::kMouseButtonCount);
            if (auto it = entry.find("mouse"); it != entry.end()) {
                if (!it->is_array() || it->size() != 2) Fail(at + ".mouse", "expected [x, y]");
                frame.mouseMoved = true;
                frame.mouse = engine::Vec2(static_cast<float>(Number((*it)[0], at + ".mouse[0]", -1e6, 1e6)),
                                           static_cast<float>(Number((*it)[1], at + ".mouse[1]", -1e6, 1e6)));
            }
            // When the key is absent the value stays -1, meaning no change; false is stored as 0,
            // an unplugged pad.
            if (auto it = entry.find("padConnected"); it != entry.end()) {
                if (!it->is_boolean()) Fail(at + ".padConnected", "expected true or false");
                frame.padConnected = it->get<bool>() ? 1 : 0;
            }
            if (auto it = entry.find("padButtons"); it != entry.end())
                frame.padButtons = Switches(*it, at + ".padButtons", static_cast<int>(engine::PadButton::Count));
            // The full set of axes is required even if one changed, because each stored frame
            // replaces them all.
            if (auto it = entry.find("padAxes"); it != entry.end()) {
                if (!it->is_array() || it->size() != frame.padAxes.size())
                    Fail(at + ".padAxes", fmt::format("expected {} numbers", frame.padAxes.size()));
                frame.padAxesChanged = true;
                for (size_t k = 0; k < frame.padAxes.size(); ++k)
                    frame.padAxes[k] = static_cast<float>(Number((*it)[k], fmt::format("{}.padAxes[{}]", at, k), -1, 1));
            }
            r.frames.push_back(std::move(frame));
        }
        // Applies the gap rule to the end of the run. With 10 frames, a finger down after frame 7
        // fails, naming frames 8 to 9; a finger still down in frame 9 is accepted, as the run may
        // stop mid-touch.
        if (!down.empty() && last + 1 != static_cast<int64_t>(r.frameCount))
            Fail("frames", fmt::format("frames {} to {} are missing", last + 1, r.frameCount - 1));
        out = std::move(r);
        return true;
    } catch (const RecordingError& e) {
        error = fmt::format("{}: {}: {}", source, e.where, e.reason);
        return false;
    }
}

// The path serves as the source name, so an unreadable file and a malformed one both give an error
// that starts with it.
bool InputRecording::LoadFile(const std::filesystem::path& path, InputRecording& out, std::string& error) {
    std::string why;
    const std::optional<std::string> text = engine::ReadTextFile(path, &why);
    if (!text) {
        error = fmt::format("{}: {}", path.string(), why);
        return false;
    }
    return Parse(*text, path.string(), out, error);
}

// Builds the whole tree first, then prints it by hand to control the line breaks. Optional parts
// are left out when empty, in the forms Parse accepts as absent.
std::string InputRecording::ToJson() const {
    json root = json::object();
    root["format"] = kFormat;
    root["version"] = kVersion;
    root["sessionName"] = sessionName;
    root["level"] = level;
    // The float is widened to double and printed with enough digits to read back as the same
    // value, so a replay steps by exactly the recorded time.
    root["frameTime"] = frameTime;
    root["screen"] = {screen.x, screen.y};
    root["frameCount"] = frameCount;
    // Pairs that each start with a string become an object here, giving "every" and "hashes" as
    // its keys.
    if (!checkpoints.empty()) root["checkpoints"] = {{"every", checkpointEvery}, {"hashes", checkpoints}};
    if (!stateHash.empty()) root["stateHash"] = stateHash;
    root["options"] = options.ToJson();
    if (!arena.empty()) root["arena"] = ArenaListText(arena);
    json list = json::array();
    for (const RecordedFrame& f : frames) {
        json entry = json::object();
        entry["f"] = f.index;
        if (!f.touches.empty()) {
            json touches = json::array();
            for (const engine::Touch& t : f.touches)
                touches.push_back({t.fingerId, PhaseName(t.phase), t.position.x, t.position.y});
            entry["touches"] = std::move(touches);
        }
        if (!f.keys.empty()) entry["keys"] = SwitchesJson(f.keys);
        if (!f.buttons.empty()) entry["buttons"] = SwitchesJson(f.buttons);
        if (f.mouseMoved) entry["mouse"] = {f.mouse.x, f.mouse.y};
        if (f.padConnected >= 0) entry["padConnected"] = f.padConnected == 1;
        if (!f.padButtons.empty()) entry["padButtons"] = SwitchesJson(f.padButtons);
        if (f.padAxesChanged) entry["padAxes"] = f.padAxes;
        list.push_back(std::move(entry));
    }
    root["frames"] = std::move(list);
    // One frame per line keeps long recordings readable and diffable.
    std::string out = "{";
    bool first = true;
    // The library keeps object keys sorted, so the header comes out in alphabetical order whatever
    // the order of assignment above. The frames are held back for the end.
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.key() == "frames") continue;
        out += fmt::format("{}\"{}\": {}", first ? "" : ", ", it.key(), it.value().dump());
        first = false;
    }
    // The leading comma is valid because format, version and other fixed keys have already been
    // printed.
    out += ",\n\"frames\": [";
    // The separator goes before each frame, so none trails the last one; an empty list prints just
    // the brackets.
    for (size_t i = 0; i < root["frames"].size(); ++i)
        out += (i ? ",\n" : "\n") + root["frames"][i].dump();
    out += "\n]}\n";
    return out;
}

bool InputRecording::SaveFile(const std::filesystem::path& path, std::string& error) const {
    if (const engine::DurableWriteResult written = engine::DurableFile::Write(path, ToJson()); !written) {
        error = written.error;
        return false;
    }
    return true;
}

// Compares stored frames pairwise, index included. An entry holding nothing but its index, which
// Parse accepts, therefore differs from a recording that leaves that frame out.
bool InputRecording::SameInputs(const InputRecording& other) const {
    if (frameCount != other.frameCount || frames.size() != other.frames.size()) return false;
    for (size_t i = 0; i < frames.size(); ++i) {
        const RecordedFrame& a = frames[i];
        const RecordedFrame& b = other.frames[i];
        // The pointer and axis values count only when their changed flag is set; without it they
        // are leftovers that ToJson does not write.
        if (a.index != b.index || !SameTouches(a.touches, b.touches) || a.keys != b.keys ||
            a.buttons != b.buttons || a.mouseMoved != b.mouseMoved || (a.mouseMoved && a.mouse != b.mouse) ||
            a.padConnected != b.padConnected || a.padButtons != b.padButtons || a.padAxesChanged != b.padAxesChanged ||
            (a.padAxesChanged && a.padAxes != b.padAxes))
            return false;
    }
    return true;
}
