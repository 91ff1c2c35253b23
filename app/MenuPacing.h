#pragma once
// While a menu, the perk choice or the loading screen is up: frames are drawn at most kMenuFps a
// second, whatever the frame-rate cap, while the simulation goes on stepping every frame (a still
// screen needs no more, and a phone sitting on a menu stays cool); and the keys work the menu's
// focus rather than holding stick fingers (an arrow key would otherwise land the aim finger on
// whatever card sits under the aim stick). Decided at the start of each frame from what is open.
#include "core/RuntimeSystem.h"

namespace engine {
class InputSystem;
class RenderSystem;
} // namespace engine

class MenuPacing : public engine::RuntimeSystem {
public:
    static constexpr int kMenuFps = 30;

    MenuPacing(engine::RenderSystem& render, engine::InputSystem& input) : render_(render), input_(input) {}

    // A menu, the perk choice or the loading screen is on the screen.
    static bool MenuShown();

    void OnPollInput(engine::Runtime& runtime) override;

private:
    engine::RenderSystem& render_;
    engine::InputSystem& input_;
};
