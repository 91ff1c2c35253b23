#include "ui/MenusController.h"

#include <fmt/format.h>

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Time.h"
#include "progression/GameData.h"
#include "progression/TavPlayerPrefs.h"
#include "services/AnalyticsManager.h"
#include "session/SinglePlayerGameController.h"

namespace {
void Show(const engine::Handle<engine::GameObject>& menu, bool show) {
    if (engine::GameObject* o = menu.Get()) o->SetActive(show);
}
} // namespace

void MenusController::PlayPressed(const LevelParameters& level) {
    SinglePlayerGameController::nodePressTime = static_cast<float>(engine::Time::time());
    AnalyticsManager::CustomEvent("pressedNodeButton", {{"nodeID", level.nodeID}, {"duration", 0.0f}});
    worldMapOpen = false;
    loadingOpen = true;
    Show(loadingMenu, true);
    levelNode = level;
    StartSequence(StartAfterDelay());
}

engine::Sequence MenusController::StartAfterDelay() {
    co_await engine::Wait::Seconds(kStartDelay);
    if (SinglePlayerGameController* controller = SinglePlayerGameController::Instance()) controller->StartGame(levelNode);
    else engine::Log::Error("No SinglePlayerGameController to start the level");
}

void MenusController::CloseLoadingScreen() {
    if (!loadingOpen) return;
    loadingOpen = false;
    Show(loadingMenu, false);
}

void MenusController::OpenDeathMenu() {
    deathMenuOpen = true;
    Show(deathMenu, true);
}

void MenusController::OpenWorldMapMenu() {
    deathMenuOpen = false;
    Show(deathMenu, false);
    worldMapOpen = true;
}

void MenusController::LevelDidEnd(int nodeId, float progress) {
    GameData::SubmitNodeProgress(nodeId, progress);
    // Written now: a crash on the way back to the map must not lose a finished level.
    TavPlayerPrefs::Save();
    if (onLevelResult) onLevelResult(nodeId, progress);
    AnalyticsManager::LevelAttemptOver(nodeId, progress);
    engine::Log::Info(fmt::format("Level ended with progress {} (node {})", progress, nodeId));
    StartSequence(WorldMapAfterDelay());
}

engine::Sequence MenusController::WorldMapAfterDelay() {
    co_await engine::Wait::Seconds(kWorldMapDelay);
    OpenWorldMapMenu();
}
