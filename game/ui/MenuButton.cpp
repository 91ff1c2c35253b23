/*
 * Binds a click on the Button of the same object to the one thing `action` names. OnCreate
 * registers a listener that calls Act; Act asks for the menu sound, then hands the work to the
 * menus controller, the options menu or the input manager. Where the manager or menu a step needs
 * is absent, that step is skipped.
 */
#include "ui/MenuButton.h"

#include "core/GameObject.h"
#include "effects/SoundManager.h"
#include "player/InputManager.h"
#include "ui/Button.h"
#include "ui/Menus.h"
#include "ui/MenusController.h"

void MenuButton::OnCreate() {
    engine::Button* button = gameObject().GetComponent<engine::Button>();
    if (!button) return;
    // The listener holds a handle, not `this`, so a click that comes after this component is gone
    // finds null and does nothing.
    const engine::Handle<MenuButton> self(this);
    button->AddListener([self] {
        if (MenuButton* b = self.Get()) b->Act();
    });
}

void MenuButton::Act() {
    MenusController* menus = MenusController::Instance();
    SoundManager* sound = SoundManager::Instance();
    // Reaches the options menu through the controller, wherever this button sits; null without a
    // controller or if that entry is of another type.
    const auto options = [menus] { return menus ? dynamic_cast<MenuOptions*>(menus->GetMenu(MenuType::OPTIONS)) : nullptr; };
    const bool back = action == MenuAction::BACK || action == MenuAction::RESUME || action == MenuAction::FEEDBACK_CLOSE ||
                      action == MenuAction::CONTROLS_BACK || action == MenuAction::TOUCH_TEST_BACK;
    // Comes before the switch, so the sound is asked for before ToggleSound can mute. Actions that
    // lead back pass false, the others true, and reload asks for none here.
    if (sound && action != MenuAction::RELOAD) sound->PlayMenuSound(!back);
    switch (action) {
    case MenuAction::OPTIONS:
        if (menus) menus->OpenOptionsMenu();
        break;
    case MenuAction::BACK:
        if (menus) menus->Back();
        break;
    case MenuAction::PAUSE:
        if (menus) menus->PauseGame(false);
        break;
    case MenuAction::RESUME:
        if (menus) menus->ResumeGame();
        break;
    case MenuAction::LEAVE_LEVEL:
        if (menus) menus->LeaveLevel();
        break;
    case MenuAction::SOUND_ON:
        if (MenuOptions* o = options()) o->ToggleSound(true);
        break;
    case MenuAction::SOUND_OFF:
        if (MenuOptions* o = options()) o->ToggleSound(false);
        break;
    case MenuAction::MUSIC_DOWN:
    case MenuAction::MUSIC_UP:
        if (MenuOptions* o = options())
            o->ChangeMusicVolume(action == MenuAction::MUSIC_UP ? MenuOptions::kVolumeStep : -MenuOptions::kVolumeStep);
        break;
    case MenuAction::EFFECTS_DOWN:
    case MenuAction::EFFECTS_UP:
        if (MenuOptions* o = options())
            o->ChangeEffectsVolume(action == MenuAction::EFFECTS_UP ? MenuOptions::kVolumeStep : -MenuOptions::kVolumeStep);
        break;
    case MenuAction::RELOAD:
        if (InputManager* input = InputManager::Instance()) input->OnPressedReload();
        break;
    case MenuAction::FEEDBACK_CLOSE:
        if (menus) menus->OpenWorldMapMenu();
        break;
    case MenuAction::FEEDBACK:
        if (menus) menus->OpenFeedbackMenu();
        break;
    case MenuAction::CONTROLS:
    case MenuAction::CONTROLS_BACK:
        // The options menu this button sits in.
        if (auto* o = gameObject().GetComponentInParent<MenuOptions>(true)) o->ShowControls(action == MenuAction::CONTROLS);
        break;
    case MenuAction::TOUCH_TEST:
    case MenuAction::TOUCH_TEST_BACK:
        if (auto* o = gameObject().GetComponentInParent<MenuOptions>(true)) o->ShowTouchTest(action == MenuAction::TOUCH_TEST);
        break;
    }
}
