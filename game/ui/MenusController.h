#pragma once
// The menu controller: keeps one menu of MenuType current at a time (LENGTH, none, while a level
// runs), starts a level when a world-map node is pressed (loading screen, then the session
// controller 0.5 s later), takes the level's result back to the world map, and pauses the game.
//
// Pause: the HUD's pause button, the back key during a level, and losing focus or being sent to
// the background stop game time, physics, sequences and world sounds and open the pause menu. The
// game resumes only from the pause menu (or the back key on it), never by itself.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "content/ContentRefs.h"
#include "content/TypeBuilder.h"
#include "core/Handle.h"
#include "core/Sequence.h"
#include "services/Singleton.h"
#include "session/LevelParameters.h"
#include "ui/MenuType.h"
#include "progression/LevelNode.h"
#include "ui/MenuFocus.h"
#include "ui/Menus.h"


class MenusController : public Singleton<MenusController> {
public:
    static void Describe(engine::TypeBuilder<MenusController>& t);
    std::string_view TypeName() const override { return "MenusController"; }
    bool RunsWhilePaused() const override { return true; }

    static constexpr float kStartDelay = 0.5f;    // game seconds from the press to StartGame
    static constexpr float kWorldMapDelay = 1.0f; // game seconds from the level end to the map

    std::vector<engine::Handle<Menu>> menus; // by MenuType; an empty slot is a menu this content lacks
    engine::Handle<MenuCurrency> currencyMenu;
    engine::Handle<MenuLoading> loadingMenu;
    engine::SoundRef playGameSound;
    MenuType curMenuType = MenuType::LENGTH;
    MenuType lastMenuType = MenuType::LENGTH;
    engine::Handle<LevelNode> levelNode; // the node last pressed
    LevelParameters pressedLevel;        // its parameters

    void OpenMenu(MenuType type);
    void CloseCurrentMenu();
    void OpenLastMenu();
    void OpenWorldMapMenu();
    void OpenOptionsMenu() { OpenMenu(MenuType::OPTIONS); }
    void OpenDeathMenu() { OpenMenu(MenuType::DEATH); }
    void OpenFeedbackMenu() { OpenMenu(MenuType::FEEDBACK); }
    void ShowCurrencyMenu(bool show);
    void CloseLoadingScreen();
    void PlayPressed(LevelNode& level);
    // The same for a level given by its parameters (the --level option presses no node).
    void PlayPressed(const LevelParameters& level);
    void LevelDidEnd(int nodeId, float progress);
    Menu* GetMenu(MenuType type) const;

    // Pause. `automatic`: focus lost or sent to the background.
    void PauseGame(bool automatic);
    void ResumeGame();
    // Ends the paused attempt with its progress so far, as a death would.
    void LeaveLevel();
    static bool Paused();
    bool autoPaused() const { return autoPaused_; }
    // A level is being played (not loading, not ending) and may be paused.
    bool LevelRunning() const;
    // The back key: pause in a level, resume on the pause menu, back out of options and feedback.
    void Back();
    // Content the pressed level needs failed to load (a template or a scene), so it cannot go on:
    // leaves it without a result, goes back to the map and shows `why` on the level error panel.
    // From the press of a level until its result is in, every frame watches for such a failure.
    void AbandonLevel(const std::string& why);
    // The back key was already used this frame by a menu other than the map (so the map, opened
    // again by it, must not also quit on the same press).
    bool BackTakenThisFrame() const;

    // The keys' and pad's focus over the current menu's controls.
    const MenuFocus& focus() const { return focus_; }

    // Called with each level result (the app's level launch listens).
    static inline std::function<void(int nodeId, float progress)> onLevelResult;
    // Called when a level is abandoned because its content failed to load (a headless run stops).
    static inline std::function<void(int nodeId, const std::string& why)> onLevelAbandoned;

protected:
    void OnSingletonCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;
    void OnAppFocus(bool focused) override;
    void OnAppPause(bool paused) override;

private:
    void Record(MenuType type);
    void SetPaused(bool paused);
    engine::Sequence StartAfterDelay();
    engine::Sequence WorldMapAfterDelay();
    void WatchLevelContent();
    bool levelPressed_ = false; // a level was pressed before the first frame (--level)
    uint64_t backTakenFrame_ = UINT64_MAX;
    bool autoPaused_ = false;
    bool watchingLevel_ = false;                            // a pressed level has not ended yet
    uint64_t templateFailures_ = 0, sceneFailures_ = 0;     // the failures counted when it was pressed
    MenuFocus focus_;
};
