#pragma once
// Reads a sound definition file (JSON). Unknown keys are errors, so a misspelt key is reported
// instead of silently falling back to a default. An error names the file, the key and the reason:
//   "sounds/shot.json: parts[1].waveform: unknown waveform "squar" (sine, square, saw, triangle)"
//
// Format (all times in seconds):
// {
//   "sampleRate": 48000,               optional, [8000, 96000]
//   "volume": 1.0,                     optional, [0, 4]
//   "parts": [                         required, at least one
//     { "type": "tone",                "tone" or "noise"
//       "start": 0.0,                  optional, >= 0
//       "duration": 0.2,               required, (0, 60]; of each note when "notes" is given
//       "volume": 0.5,                 optional, [0, 4]
//       "envelope": { "attack": 0.005, "decay": 0.0, "sustain": 1.0, "release": 0.01 },  optional
//       "repeat": 1, "interval": 0.0,  optional: plays the part again every interval seconds
//       "waveform": "square",          tone: sine (default), square, saw, triangle
//       "frequency": 880,              tone: Hz, [10, 20000]; required unless "notes"
//       "frequencyEnd": 220,           tone, optional: sweeps to this frequency over the note
//       "sweep": "exponential",        tone, optional: exponential (default) or linear
//       "duty": 0.5,                   square, optional: (0, 1)
//       "notes": [440, 0, 660],        tone, optional: one note per entry, 0 a rest
//       "lowpass": 2000,               noise, optional: Hz cut-off; absent for white noise
//       "seed": 7 }                    noise, optional
//   ]
// }
// A clip is at most 120 seconds long.
#include <string>
#include <string_view>

#include "audio/SoundDefinition.h"

namespace engine {

class SoundDefinitionParser {
public:
    static constexpr float kMaxClipSeconds = 120.0f;

    // Parses `json`; `source` names the file in errors. On failure returns false with `error` set.
    static bool Parse(std::string_view json, std::string_view source, SoundDefinition& out, std::string& error);
    // Seconds from the start of the clip to the end of its last part.
    static float ClipLength(const SoundDefinition& definition);
};

} // namespace engine
