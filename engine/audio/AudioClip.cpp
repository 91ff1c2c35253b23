/*
 * Holds a clip's samples; a sample rate of 0 or less becomes 48000, so length() never divides by
 * zero.
 */
#include "audio/AudioClip.h"

#include <utility>

namespace engine {

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)), sampleRate_(sampleRate > 0 ? sampleRate : 48000), samples_(std::move(samples)) {}

float AudioClip::length() const { return static_cast<float>(samples_.size()) / static_cast<float>(sampleRate_); }

} // namespace engine
