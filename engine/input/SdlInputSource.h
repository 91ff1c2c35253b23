#pragma once
// Input from the SDL event queue: touch-screen fingers, mouse, keyboard and one game controller
// (the first plugged in; another takes over when it is unplugged). It takes only input events from
// the queue and leaves window and quit events to the shell. Needs SDL's video subsystem
// initialised by the shell; it starts SDL's game-controller subsystem itself.
#include <array>
#include <cstdint>

#include "input/InputSource.h"
#include "math/Types.h"

namespace engine {

class SdlInputSource : public InputSource {
public:
    SdlInputSource();
    ~SdlInputSource() override;
    SdlInputSource(const SdlInputSource&) = delete;
    SdlInputSource& operator=(const SdlInputSource&) = delete;

    void Poll(InputState& state) override;

private:
    void OpenPad(int deviceIndex, InputState& state);
    void ClosePad(int32_t instanceId, InputState& state);

    struct FingerSlot {
        bool used = false;
        int64_t touchId = 0;
        int64_t fingerId = 0;
    };
    // Device fingers get the index of a slot as their id, so ids stay small and never -1.
    int SlotFor(int64_t touchId, int64_t fingerId, bool allocate);

    std::array<FingerSlot, 16> slots_{};
    Vec2 screen_{0.0f};
    bool hadFocus_ = false;
    bool padSubsystem_ = false;
    void* pad_ = nullptr;     // SDL_GameController*
    int32_t padInstance_ = -1; // its joystick instance id
};

} // namespace engine
