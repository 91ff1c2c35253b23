/*
 * Queues scripted events and replays them into an InputState at the next poll, in the order they
 * were pushed. Finger events go to the state's touch tracker, the others to its setters. Nothing
 * reaches the state before Poll, and an event is delivered once.
 */
#include "input/ScriptedInputSource.h"

#include "input/InputState.h"

namespace engine {

void ScriptedInputSource::FingerDown(int32_t fingerId, Vec2 pixels) {
    Push({Kind::FingerDown, KeyCode::None, fingerId, true, pixels});
}
void ScriptedInputSource::FingerMove(int32_t fingerId, Vec2 pixels) {
    Push({Kind::FingerMove, KeyCode::None, fingerId, true, pixels});
}
void ScriptedInputSource::FingerUp(int32_t fingerId, Vec2 pixels) {
    Push({Kind::FingerUp, KeyCode::None, fingerId, false, pixels});
}
void ScriptedInputSource::FingerCancel(int32_t fingerId) {
    Push({Kind::FingerCancel, KeyCode::None, fingerId, false, {}});
}

void ScriptedInputSource::Poll(InputState& state) {
    // Runs before the queue is read, so events the callback pushes are delivered in this same
    // poll. The first call gets index 0.
    if (callback_) callback_(*this, polls_);
    ++polls_;
    for (const Event& e : queue_) {
        switch (e.kind) {
        case Kind::FingerDown: state.fingers().Down(e.id, e.position); break;
        case Kind::FingerMove: state.fingers().Move(e.id, e.position); break;
        case Kind::FingerUp: state.fingers().Up(e.id, e.position); break;
        case Kind::FingerCancel: state.fingers().Cancel(e.id); break;
        case Kind::Key: state.SetKey(e.key, e.down); break;
        case Kind::MouseMove: state.SetMousePosition(e.position); break;
        case Kind::MouseButton: state.SetMouseButton(e.id, e.down); break;
        case Kind::Screen: state.SetScreenSize(e.position); break;
        case Kind::PadConnect: state.SetPadConnected(e.down); break;
        case Kind::PadButton: state.SetPadButton(static_cast<PadButton>(e.id), e.down); break;
        case Kind::PadAxis: state.SetPadAxis(static_cast<PadAxis>(e.id), e.position.x); break;
        }
    }
    // Clearing keeps the vector's capacity, so later frames reuse the storage.
    queue_.clear();
}

} // namespace engine
