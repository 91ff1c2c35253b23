#pragma once
// Writes down, at every frame's input step, what the game will read of input that frame (see
// InputRecording). Add it to the runtime right after the input system so it sees the frame's final
// touch list, desktop controls included.
#include <array>

#include "InputRecording.h"
#include "core/RuntimeSystem.h"

namespace engine {
class InputState;
}

class InputRecorder : public engine::RuntimeSystem {
public:
    explicit InputRecorder(const engine::InputState& state) : state_(state) {}

    void OnPollInput(engine::Runtime&) override;
    // Captures one frame without a runtime (tests).
    void Capture();

    InputRecording& recording() { return recording_; }
    const InputRecording& recording() const { return recording_; }

private:
    const engine::InputState& state_;
    InputRecording recording_;
    engine::Vec2 lastMouse_{0.0f};
    std::array<float, static_cast<size_t>(engine::PadAxis::Count)> lastAxes_{};
};
