#include "ui/QuitOnEscapeOrBack.h"

#include "core/GameObject.h"
#include "core/Runtime.h"
#include "input/Input.h"
#include "progression/IGameData.h"
#include "services/Util.h"
#include "ui/MenusController.h"
#include "ui/ModalPrompt.h"

void QuitOnEscapeOrBack::OnFrame() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape) || ModalPrompt::Top()) return;
    // Back on a menu over the map (options, feedback) returns to the map; only the map itself quits.
    if (const MenusController* menus = MenusController::Instance();
        menus && (menus->curMenuType != MenuType::WORLD_MAP || menus->BackTakenThisFrame()))
        return;
    Util::Log("Back pressed on the world map: saving and quitting");
    IGameData::Current().Save();
    gameObject().runtime().RequestQuit();
}
