#include "audio/NullAudioDevice.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioMixer.h"

namespace engine {

NullAudioDevice::NullAudioDevice(int sampleRate, int channels, double keepSeconds)
    : rate_(sampleRate > 0 ? sampleRate : 48000), channels_(std::clamp(channels, 1, 8)),
      keepFrames_(static_cast<size_t>(std::max(0.1, keepSeconds) * rate_)) {}

std::unique_ptr<NullAudioDevice> NullAudioDevice::Silent(int sampleRate, int channels) {
    auto device = std::make_unique<NullAudioDevice>(sampleRate, channels);
    device->silent_ = true;
    return device;
}

bool NullAudioDevice::Open(AudioMixer& mixer) {
    mixer_ = &mixer;
    mixer.SetOutputRate(rate_);
    // The most the buffer holds before a trim: room for it now, so that mixing never allocates.
    buffer_.reserve(2 * keepFrames_ * static_cast<size_t>(channels_));
    return true;
}

void NullAudioDevice::Advance(double seconds) {
    if (!(seconds > 0)) return;
    pendingFrames_ += seconds * rate_;
    auto frames = static_cast<size_t>(std::floor(pendingFrames_));
    pendingFrames_ -= static_cast<double>(frames);
    Render(frames);
}

void NullAudioDevice::Render(size_t frames) {
    if (!mixer_ || frames == 0) return;
    if (silent_) {
        mixer_->Skip(frames);
        framesRendered_ += frames;
        return;
    }
    const size_t ch = static_cast<size_t>(channels_);
    // Trim in large steps so a long headless run does not shift the buffer every frame.
    if ((buffer_.size() / ch) + frames > 2 * keepFrames_) {
        size_t keep = std::min(buffer_.size(), keepFrames_ * ch);
        buffer_.erase(buffer_.begin(), buffer_.end() - static_cast<std::ptrdiff_t>(keep));
    }
    size_t at = buffer_.size();
    buffer_.resize(at + frames * ch);
    mixer_->Mix(std::span<float>(buffer_).subspan(at), channels_);
    framesRendered_ += frames;
}

} // namespace engine
