#pragma once
// Polls the input source once a frame, at the frame's input step, and makes the result what Input
// reads. Desktop controls (mouse and keys as fingers) run after the source, on every source, so a
// script drives the sticks exactly as a keyboard does.
#include <memory>

#include "core/RuntimeSystem.h"
#include "input/DesktopControls.h"
#include "input/InputSource.h"
#include "input/InputState.h"

namespace engine {

class InputSystem : public RuntimeSystem {
public:
    explicit InputSystem(std::unique_ptr<InputSource> source);
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    void OnPollInput(Runtime&) override;
    // One frame's poll without a runtime (tools, tests of the state itself).
    void Poll();

    InputSource* source() const { return source_.get(); }
    InputState& state() { return state_; }
    DesktopControls& desktopControls() { return desktop_; }

private:
    std::unique_ptr<InputSource> source_;
    InputState state_;
    DesktopControls desktop_;
};

} // namespace engine
