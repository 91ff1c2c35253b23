/*
 * Each frame, looks at the perk choice, the pause flag and the current menu type, and sets the
 * frame interval and the stick keys to match.
 */
#include "MenuPacing.h"

#include "progression/PerkSelectionUI.h"
#include "input/InputSystem.h"
#include "render/RenderSystem.h"
#include "ui/MenusController.h"

bool MenuPacing::MenuShown() {
    const PerkSelectionUI* perks = PerkSelectionUI::Instance();
    if (perks && perks->IsShown()) return true;
    if (MenusController::Paused()) return true;
    const MenusController* menus = MenusController::Instance();
    // Without a menus controller, no menu counts as shown.
    return menus && menus->curMenuType != MenuType::LENGTH; // LENGTH: no menu, a level is playing
}

void MenuPacing::OnPollInput(engine::Runtime&) {
    const bool menu = MenuShown();
    render_.SetFrameInterval(menu ? 1.0f / kMenuFps : 0.0f);
    input_.desktopControls().sticks = !menu;
}
