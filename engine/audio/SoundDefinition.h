#pragma once
// A sound as its definition file describes it: layered parts, each a tone or a noise burst shaped
// by an envelope, summed into one clip. See SoundDefinitionParser.h for the file format.
#include <cstdint>
#include <vector>

namespace engine {

enum class Waveform : uint8_t { Sine, Square, Saw, Triangle };
enum class SweepCurve : uint8_t { Exponential, Linear };

// Attack rises from 0 to full, decay falls to the sustain level, release falls to 0 at the end of
// the note. Phases that do not fit the note are shortened in proportion.
struct Envelope {
    float attack = 0.005f; // seconds, >= 0
    float decay = 0.0f;    // seconds, >= 0
    float sustain = 1.0f;  // level, [0, 1]
    float release = 0.01f; // seconds, >= 0
};

struct SoundPart {
    enum class Kind : uint8_t { Tone, Noise };
    Kind kind = Kind::Tone;
    float start = 0.0f;    // seconds from the start of the clip, >= 0
    float duration = 0.1f; // seconds, > 0; of each note when `notes` is set
    float volume = 1.0f;   // [0, 4]
    Envelope envelope;
    int repeat = 1;        // times the part plays, [1, 1000]
    float interval = 0.0f; // seconds between repeats; 0 means back to back
    // Tone.
    Waveform waveform = Waveform::Sine;
    float frequency = 440.0f;    // Hz, [10, 20000]
    float frequencyEnd = 0.0f;   // Hz; 0 for no sweep
    SweepCurve sweep = SweepCurve::Exponential;
    float duty = 0.5f;           // square wave's high fraction, (0, 1)
    std::vector<float> notes;    // Hz per step (0 is a rest); empty: one note at `frequency`
    // Noise.
    float lowpass = 0.0f; // Hz cut-off of a one-pole filter; 0 for white noise
    uint32_t seed = 1;    // noise is the same every load
};

struct SoundDefinition {
    int sampleRate = 48000; // [8000, 96000]
    float volume = 1.0f;    // [0, 4], applies to the whole clip
    std::vector<SoundPart> parts;
};

} // namespace engine
