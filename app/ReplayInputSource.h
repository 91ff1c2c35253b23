#pragma once
// Plays a recording back as input: at its n-th poll it turns frame n's recorded touch list, keys,
// buttons and pointer into the device events that make the input state read the same again. Past
// the last recorded frame it delivers nothing. The desktop controls must be off while it drives the
// state: the recorded touch list already holds their fingers.
#include <cstddef>
#include <cstdint>

#include "InputRecording.h"
#include "input/InputSource.h"

class ReplayInputSource : public engine::InputSource {
public:
    explicit ReplayInputSource(InputRecording recording) : recording_(std::move(recording)) {}

    void Poll(engine::InputState& state) override;

    const InputRecording& recording() const { return recording_; }
    uint64_t polls() const { return polls_; }
    bool finished() const { return polls_ >= recording_.frameCount; }

private:
    InputRecording recording_;
    size_t next_ = 0; // next entry of recording_.frames
    uint64_t polls_ = 0;
};
