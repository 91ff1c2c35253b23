#pragma once
// The menu controller: starts a level from a node press (loading screen, then the session
// controller 0.5 s later), closes the loading screen once the level runs, opens the end-of-level
// menu and takes the level's result back to the world map.
//
// This is the part of the controller the level flow needs; the menus themselves (world map,
// options, end-of-level texts) are built on it.
#include <functional>
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Handle.h"
#include "core/Sequence.h"
#include "services/Singleton.h"
#include "session/LevelParameters.h"

namespace engine {
class GameObject;
}

class MenusController : public Singleton<MenusController> {
public:
    static void Describe(engine::TypeBuilder<MenusController>& t) {
        DescribeSingleton(t);
        t.Field("loadingMenu", &MenusController::loadingMenu);
        t.Field("deathMenu", &MenusController::deathMenu);
    }
    std::string_view TypeName() const override { return "MenusController"; }

    static constexpr float kStartDelay = 0.5f;    // game seconds from the press to StartGame
    static constexpr float kWorldMapDelay = 1.0f; // game seconds from the level end to the map

    // Optional menu objects, shown while their menu is open.
    engine::Handle<engine::GameObject> loadingMenu;
    engine::Handle<engine::GameObject> deathMenu;

    bool loadingOpen = false;
    bool deathMenuOpen = false;
    bool worldMapOpen = false;
    LevelParameters levelNode; // the node last pressed

    void PlayPressed(const LevelParameters& level);
    void CloseLoadingScreen();
    void OpenDeathMenu();
    void OpenWorldMapMenu();
    void LevelDidEnd(int nodeId, float progress);

    // Called with each level result (the game data facade submits it; the app records it).
    static inline std::function<void(int nodeId, float progress)> onLevelResult;

private:
    engine::Sequence StartAfterDelay();
    engine::Sequence WorldMapAfterDelay();
};
