/*
 * Reads a sound definition from JSON text and checks it strictly, so that the synthesizer gets
 * values within known ranges. Parse walks the tree through ParsePart and ParseEnvelope, which
 * fetch fields with Number and String and pass down a path naming the current spot. The first
 * problem throws DefinitionError through Fail, and Parse turns it into one message. ClipLength
 * shares PartLength with the length check, so the limit tested here is the length later rendered.
 */
#include "audio/SoundDefinitionParser.h"

#include <algorithm>
#include <initializer_list>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/JsonText.h"

namespace engine {

namespace {

using nlohmann::json;

// Thrown inside the parser only; Parse turns it into the error string.
struct DefinitionError {
    std::string path;
    std::string reason;
};

[[noreturn]] void Fail(const std::string& path, std::string reason) { throw DefinitionError{path, std::move(reason)}; }

// Builds the dotted path shown in errors, such as "parts[2].envelope.attack"; top-level keys have
// no prefix.
std::string Key(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : fmt::format("{}.{}", path, key);
}

// Rejects misspelled keys, which would otherwise silently leave a default in place. The object
// test comes first because asking an iterator for its key throws a library exception on other JSON
// types, and Parse does not catch that.
void CheckKeys(const json& object, const std::string& path, std::initializer_list<std::string_view> allowed) {
    if (!object.is_object()) Fail(path.empty() ? "(top level)" : path, "expected an object");
    for (auto it = object.begin(); it != object.end(); ++it)
        if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
            Fail(Key(path, it.key()), "unknown key");
}

// The range, ends included, applies only to a value that is present; the fallback is returned
// unchecked. Callers use this to let a default of 0 mean "off" where a written 0 is refused.
float Number(const json& object, const std::string& path, std::string_view key, float fallback, float lo, float hi,
             bool required = false) {
    auto it = object.find(std::string(key));
    if (it == object.end()) {
        if (required) Fail(Key(path, key), "missing");
        return fallback;
    }
    if (!it->is_number()) Fail(Key(path, key), "expected a number");
    double v = it->get<double>();
    // The comparison is negated so that NaN would fail it too.
    if (!(v >= lo && v <= hi)) Fail(Key(path, key), fmt::format("{} is outside [{}, {}]", v, lo, hi));
    return static_cast<float>(v);
}

std::string String(const json& object, const std::string& path, std::string_view key, std::string fallback) {
    auto it = object.find(std::string(key));
    if (it == object.end()) return fallback;
    if (!it->is_string()) Fail(Key(path, key), "expected a string");
    return it->get<std::string>();
}

// Each field's fallback is the default already in Envelope, so a partial envelope changes only the
// keys it gives.
Envelope ParseEnvelope(const json& e, const std::string& path) {
    CheckKeys(e, path, {"attack", "decay", "sustain", "release"});
    Envelope env;
    env.attack = Number(e, path, "attack", env.attack, 0, 60);
    env.decay = Number(e, path, "decay", env.decay, 0, 60);
    env.sustain = Number(e, path, "sustain", env.sustain, 0, 1);
    env.release = Number(e, path, "release", env.release, 0, 60);
    return env;
}

// The type is read before the key check because it decides which keys are allowed: "lowpass" in a
// tone, or "waveform" in a noise part, is an unknown key.
SoundPart ParsePart(const json& p, const std::string& path) {
    SoundPart part;
    // Without this test a part that is not an object would be reported as lacking a type.
    if (!p.is_object()) Fail(path, "expected an object");
    std::string type = String(p, path, "type", "");
    if (type == "tone") {
        part.kind = SoundPart::Kind::Tone;
        CheckKeys(p, path, {"type", "start", "duration", "volume", "envelope", "repeat", "interval", "waveform",
                            "frequency", "frequencyEnd", "sweep", "duty", "notes"});
    } else if (type == "noise") {
        part.kind = SoundPart::Kind::Noise;
        CheckKeys(p, path, {"type", "start", "duration", "volume", "envelope", "repeat", "interval", "lowpass", "seed"});
    } else if (type.empty()) {
        Fail(Key(path, "type"), "missing (tone or noise)");
    } else {
        Fail(Key(path, "type"), fmt::format("unknown type \"{}\" (tone, noise)", type));
    }

    part.start = Number(p, path, "start", 0, 0, SoundDefinitionParser::kMaxClipSeconds);
    part.duration = Number(p, path, "duration", 0, 0, 60, true);
    // Number's lower bound includes 0, so zero is refused here. Testing the float also catches a
    // tiny positive value that rounded to 0.
    if (part.duration <= 0) Fail(Key(path, "duration"), "must be greater than 0");
    part.volume = Number(p, path, "volume", 1, 0, 4);
    if (auto it = p.find("envelope"); it != p.end()) part.envelope = ParseEnvelope(*it, Key(path, "envelope"));
    // A fraction is dropped, so 2.7 plays twice.
    part.repeat = static_cast<int>(Number(p, path, "repeat", 1, 1, 1000));
    part.interval = Number(p, path, "interval", 0, 0, SoundDefinitionParser::kMaxClipSeconds);

    if (part.kind == SoundPart::Kind::Noise) {
        // Leaving lowpass out gives 0, white noise; if written, it must be at least 10 Hz.
        part.lowpass = Number(p, path, "lowpass", 0, 10, 20000);
        part.seed = static_cast<uint32_t>(Number(p, path, "seed", 1, 0, 4294967295.0));
        return part;
    }

    std::string wave = String(p, path, "waveform", "sine");
    if (wave == "sine") part.waveform = Waveform::Sine;
    else if (wave == "square") part.waveform = Waveform::Square;
    else if (wave == "saw") part.waveform = Waveform::Saw;
    else if (wave == "triangle") part.waveform = Waveform::Triangle;
    else Fail(Key(path, "waveform"), fmt::format("unknown waveform \"{}\" (sine, square, saw, triangle)", wave));

    std::string sweep = String(p, path, "sweep", "exponential");
    if (sweep == "exponential") part.sweep = SweepCurve::Exponential;
    else if (sweep == "linear") part.sweep = SweepCurve::Linear;
    else Fail(Key(path, "sweep"), fmt::format("unknown sweep \"{}\" (exponential, linear)", sweep));

    part.duty = Number(p, path, "duty", 0.5f, 0, 1);
    if (part.duty <= 0 || part.duty >= 1) Fail(Key(path, "duty"), "must be strictly between 0 and 1");
    // As with lowpass, 0 comes only from leaving the key out and means no sweep. With notes, every
    // note sweeps to this same end frequency.
    part.frequencyEnd = Number(p, path, "frequencyEnd", 0, 10, 20000);

    if (auto it = p.find("notes"); it != p.end()) {
        const std::string notesPath = Key(path, "notes");
        if (!it->is_array() || it->empty()) Fail(notesPath, "expected a non-empty array of frequencies");
        for (size_t i = 0; i < it->size(); ++i) {
            const json& n = (*it)[i];
            std::string at = fmt::format("{}[{}]", notesPath, i);
            if (!n.is_number()) Fail(at, "expected a number (Hz, or 0 for a rest)");
            double hz = n.get<double>();
            // Zero is let through as a rest, which the synthesizer skips while still giving it a
            // note's length of silence.
            if (hz != 0 && !(hz >= 10 && hz <= 20000)) Fail(at, fmt::format("{} Hz is outside [10, 20000]", hz));
            part.notes.push_back(static_cast<float>(hz));
        }
        // With notes the frequency is optional and does not affect the sound, but a written value
        // is still checked. Without notes it is required, so the fallback of 0 below is never
        // returned.
        part.frequency = Number(p, path, "frequency", 440, 10, 20000);
    } else {
        part.frequency = Number(p, path, "frequency", 0, 10, 20000, true);
    }
    return part;
}

float PartLength(const SoundPart& p) {
    float one = p.notes.empty() ? p.duration : p.duration * static_cast<float>(p.notes.size());
    float step = p.interval > 0 ? p.interval : one;
    return p.start + step * static_cast<float>(p.repeat - 1) + one;
}

} // namespace

// Parts are layered, not queued, so the clip lasts until the latest part end; a definition without
// parts has length 0.
float SoundDefinitionParser::ClipLength(const SoundDefinition& definition) {
    float end = 0;
    for (const SoundPart& p : definition.parts) end = std::max(end, PartLength(p));
    return end;
}

bool SoundDefinitionParser::Parse(std::string_view text, std::string_view source, SoundDefinition& out,
                                  std::string& error) {
    json root;
    if (std::string why; !ParseJsonText(text, root, why)) {
        error = fmt::format("{}: {}", source, why);
        return false;
    }
    try {
        SoundDefinition def;
        CheckKeys(root, "", {"sampleRate", "volume", "parts"});
        def.sampleRate = static_cast<int>(Number(root, "", "sampleRate", 48000, 8000, 96000));
        def.volume = Number(root, "", "volume", 1, 0, 4);
        auto parts = root.find("parts");
        if (parts == root.end()) Fail("parts", "missing");
        if (!parts->is_array() || parts->empty()) Fail("parts", "expected a non-empty array");
        for (size_t i = 0; i < parts->size(); ++i)
            def.parts.push_back(ParsePart((*parts)[i], fmt::format("parts[{}]", i)));
        // Fields that are each in range can still multiply into a huge clip: 1000 repeats of a 60
        // s tone last 60000 s. This runs after all parts are parsed, so a bad field in any part is
        // reported before an excessive length.
        for (size_t i = 0; i < def.parts.size(); ++i)
            if (PartLength(def.parts[i]) > kMaxClipSeconds)
                Fail(fmt::format("parts[{}]", i), fmt::format("ends after {} s, past the {} s limit of a clip",
                                                              PartLength(def.parts[i]), kMaxClipSeconds));
        // Out is assigned only once everything has passed, so a failed parse leaves the caller's
        // definition unchanged.
        out = std::move(def);
        return true;
    } catch (const DefinitionError& e) {
        error = fmt::format("{}: {}: {}", source, e.path, e.reason);
        return false;
    }
}

} // namespace engine
