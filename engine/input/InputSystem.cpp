/*
 * Brackets each poll with BeginFrame and EndFrame and keeps Input pointed at this system's state.
 */
#include "input/InputSystem.h"

#include "input/Input.h"

namespace engine {

InputSystem::InputSystem(std::unique_ptr<InputSource> source) : source_(std::move(source)) {
    Input::SetCurrent(&state_);
}

InputSystem::~InputSystem() {
    // If another system has installed its own state since, that one stays.
    if (&Input::current() == &state_) Input::SetCurrent(nullptr);
}

void InputSystem::OnPollInput(Runtime&) { Poll(); }

void InputSystem::Poll() {
    Input::SetCurrent(&state_);
    state_.BeginFrame();
    if (source_) source_->Poll(state_);
    desktop_.Update(state_);
    state_.EndFrame();
}

} // namespace engine
