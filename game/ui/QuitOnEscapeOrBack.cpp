#include "ui/QuitOnEscapeOrBack.h"

#include "core/GameObject.h"
#include "core/Runtime.h"
#include "input/Input.h"
#include "progression/IGameData.h"
#include "services/Util.h"

void QuitOnEscapeOrBack::OnFrame() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    Util::Log("Back pressed on the world map: saving and quitting");
    IGameData::Current().Save();
    gameObject().runtime().RequestQuit();
}
