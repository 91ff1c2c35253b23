#pragma once
// Where the mix goes: the sound card, or nowhere (headless) with the mix kept for inspection.
namespace engine {

class AudioMixer;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Starts pulling from `mixer` (which must outlive the device or its Close). False, after logging
    // why, when no output can be opened.
    virtual bool Open(AudioMixer& mixer) = 0;
    virtual void Close() = 0;
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    // Called once a frame with the frame's game seconds. A real device runs on its own clock and
    // ignores it; the null device renders that much of the mix.
    virtual void Advance(double /*seconds*/) {}
};

} // namespace engine
