#pragma once
// Input from the SDL event queue: touch-screen fingers, mouse and keyboard. It takes only input
// events (keyboard, mouse, touch) from the queue and leaves window and quit events to the shell.
// Needs SDL's video subsystem initialised by the shell.
#include <array>
#include <cstdint>

#include "input/InputSource.h"
#include "math/Types.h"

namespace engine {

class SdlInputSource : public InputSource {
public:
    void Poll(InputState& state) override;

private:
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
};

} // namespace engine
