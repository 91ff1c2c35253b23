#pragma once
// Renders a sound definition into a clip: each part (every repeat, every note) is generated, shaped
// by its envelope and added in; the sum is scaled by the definition's volume and clamped to [-1, 1].
// The same definition always gives the same samples.
#include <memory>
#include <string>

#include "audio/AudioClip.h"
#include "audio/SoundDefinition.h"

namespace engine {

class ClipSynthesizer {
public:
    static std::shared_ptr<AudioClip> Synthesize(const SoundDefinition& definition, std::string name);
    // Envelope level at `t` seconds into a note of `duration` seconds.
    static float EnvelopeLevel(const Envelope& envelope, float t, float duration);
};

} // namespace engine
