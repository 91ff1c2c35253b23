#pragma once
// Wires the Button on its object to one thing a menu control does, named in content by `action`.
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"

enum class MenuAction : uint8_t {
    OPTIONS,       // open the options menu
    BACK,          // the back key's meaning on the current menu
    PAUSE,         // the HUD's pause button
    RESUME,        // back into the paused level
    LEAVE_LEVEL,   // end the paused attempt with its progress so far
    SOUND_ON,      // the control shown while sound is on: mutes
    SOUND_OFF,     // the control shown while sound is off: unmutes
    MUSIC_DOWN,
    MUSIC_UP,
    EFFECTS_DOWN,
    EFFECTS_UP,
    RELOAD,        // the controls' reload button
    FEEDBACK_CLOSE, // back to the map from the feedback menu
    FEEDBACK,       // open the feedback menu (support mail and the game's pages)
    CONTROLS,       // the options menu's comfort and access choices
    CONTROLS_BACK,  // from them back to the options menu's main panel
    TOUCH_TEST,     // the options menu's touch test
    TOUCH_TEST_BACK // from it back to the options menu's main panel
};

class MenuButton : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<MenuButton>& t) { t.Field("action", &MenuButton::action); }
    std::string_view TypeName() const override { return "MenuButton"; }

    MenuAction action = MenuAction::BACK;

    // What a click does (tests call it directly).
    void Act();

protected:
    void OnCreate() override;
};
