/*
 * Turns a parsed definition into samples by adding every note of every repeat into one shared
 * buffer. Synthesize sizes the buffer from SoundDefinitionParser::ClipLength, places each note in
 * whole frames and hands it to AddTone or AddNoise, which scale each sample by EnvelopeLevel.
 * Because notes add up, they may overlap, and the sum is scaled and clamped once at the end.
 */
#include "audio/ClipSynthesizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "audio/SoundDefinitionParser.h"

namespace engine {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Expects phase in [0, 1), one full cycle. Triangle goes from -1 at phase 0 to 1 at 0.5 and back;
// square with duty 0.25 is high for the first quarter.
float Wave(Waveform w, double phase, float duty) {
    switch (w) {
    case Waveform::Sine: return static_cast<float>(std::sin(kTwoPi * phase));
    case Waveform::Square: return phase < duty ? 1.0f : -1.0f;
    case Waveform::Saw: return static_cast<float>(2.0 * phase - 1.0);
    case Waveform::Triangle: return static_cast<float>(1.0 - 4.0 * std::abs(phase - 0.5));
    }
    return 0.0f;
}

// A small fixed generator, so a noise burst sounds the same on every machine and every load.
struct NoiseGenerator {
    uint32_t state;
    // The xor and shift steps can never leave a state of 0, so a zero seed is replaced.
    explicit NoiseGenerator(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

void AddTone(const SoundPart& p, float f0, size_t first, size_t count, int rate, std::vector<float>& out) {
    const float f1 = p.frequencyEnd > 0 ? p.frequencyEnd : f0;
    const float duration = static_cast<float>(count) / static_cast<float>(rate);
    double phase = 0;
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        float t = static_cast<float>(i) / static_cast<float>(rate);
        float u = t / duration;
        // Sweeping 440 to 880 Hz, the midpoint is 660 Hz when linear but about 622 Hz when
        // exponential, which covers equal ratios in equal times. The exponential form divides by
        // f0, so rests must be skipped by the caller.
        float f = p.sweep == SweepCurve::Linear ? f0 + (f1 - f0) * u : f0 * std::pow(f1 / f0, u);
        out[first + i] += Wave(p.waveform, phase, p.duty) * p.volume * ClipSynthesizer::EnvelopeLevel(p.envelope, t, duration);
        // Adding up phase sample by sample keeps the wave continuous while the frequency changes.
        phase += static_cast<double>(f) / rate;
        phase -= std::floor(phase);
    }
}

void AddNoise(const SoundPart& p, uint32_t seed, size_t first, size_t count, int rate, std::vector<float>& out) {
    const float duration = static_cast<float>(count) / static_cast<float>(rate);
    NoiseGenerator noise(seed);
    // The share of the gap to the new noise value that y closes per sample: a 1000 Hz cut-off at
    // 48000 Hz gives about 0.12, and 1 leaves the noise unfiltered.
    const float alpha = p.lowpass > 0 ? 1.0f - std::exp(-static_cast<float>(kTwoPi) * p.lowpass / static_cast<float>(rate)) : 1.0f;
    float y = 0;
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        float t = static_cast<float>(i) / static_cast<float>(rate);
        y += alpha * (noise.Next() - y);
        out[first + i] += y * p.volume * ClipSynthesizer::EnvelopeLevel(p.envelope, t, duration);
    }
}

size_t Frames(float seconds, int rate) { return static_cast<size_t>(std::lround(static_cast<double>(seconds) * rate)); }

} // namespace

float ClipSynthesizer::EnvelopeLevel(const Envelope& e, float t, float duration) {
    float a = e.attack, d = e.decay, r = e.release;
    float total = a + d + r;
    // Attack 0.1, decay 0.1 and release 0.2 in a 0.2 s note are halved to 0.05, 0.05 and 0.1.
    if (total > duration && total > 0) {
        float k = duration / total;
        a *= k;
        d *= k;
        r *= k;
    }
    if (t < 0 || t > duration) return 0.0f;
    if (t < a) return t / a;
    if (t < a + d) return 1.0f - (1.0f - e.sustain) * (t - a) / d;
    if (t < duration - r) return e.sustain;
    // Shortened phases still end the decay where the release begins, so it starts from sustain.
    return r > 0 ? e.sustain * (duration - t) / r : 0.0f;
}

std::shared_ptr<AudioClip> ClipSynthesizer::Synthesize(const SoundDefinition& def, std::string name) {
    const int rate = def.sampleRate;
    std::vector<float> samples(Frames(SoundDefinitionParser::ClipLength(def), rate), 0.0f);
    for (const SoundPart& p : def.parts) {
        const float noteLength = p.duration;
        const size_t notes = p.notes.empty() ? 1 : p.notes.size();
        // The interval runs from start to start, so one shorter than the part makes repeats
        // overlap. PartLength in the parser uses the same rule and must stay in step, or the
        // buffer would not fit the notes.
        const float step = p.interval > 0 ? p.interval : noteLength * static_cast<float>(notes);
        for (int r = 0; r < p.repeat; ++r) {
            float partStart = p.start + step * static_cast<float>(r);
            for (size_t n = 0; n < notes; ++n) {
                float noteStart = partStart + noteLength * static_cast<float>(n);
                size_t first = Frames(noteStart, rate);
                // Subtracting rounded ends makes neighbouring notes meet exactly: 0.1 s notes at
                // 11025 Hz start with 1103 frames, then 1102.
                size_t count = Frames(noteStart + noteLength, rate) - first;
                if (p.kind == SoundPart::Kind::Noise) {
                    // Each repeat gets its own seed, so repeated bursts differ yet stay
                    // reproducible.
                    AddNoise(p, p.seed + static_cast<uint32_t>(r), first, count, rate, samples);
                } else {
                    float f = p.notes.empty() ? p.frequency : p.notes[n];
                    if (f > 0) AddTone(p, f, first, count, rate, samples);
                }
            }
        }
    }
    for (float& s : samples) s = std::clamp(s * def.volume, -1.0f, 1.0f);
    return std::make_shared<AudioClip>(std::move(name), rate, std::move(samples));
}

} // namespace engine
