#pragma once
// A sound ready to play: mono samples in [-1, 1] at its own sample rate. Clips are shared and
// immutable once made, so a voice can keep one alive while it plays.
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    AudioClip(std::string name, int sampleRate, std::vector<float> samples);

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    const std::vector<float>& samples() const { return samples_; }
    size_t frameCount() const { return samples_.size(); }
    float length() const; // seconds

private:
    std::string name_;
    int sampleRate_;
    std::vector<float> samples_;
};

} // namespace engine
