/*
 * Runs the menus as a small state machine over curMenuType, where LENGTH stands for no menu, which
 * is also the state while a level is played. A level press shows the loading menu, notes the
 * failure counts and starts the session after a delay; LevelDidEnd or AbandonLevel then brings the
 * world map back. OnFrame looks for content failures first, then turns keys and pad buttons into
 * Back or a pause, and last hands the open menu to the focus. Pausing goes through OpenMenu too,
 * so the pause menu is the current menu for as long as the game is held.
 */
#include "ui/MenusController.h"
#include "ui/ModalPrompt.h"
#include "ui/MenuNavigation.h"

#include <fmt/format.h>

#include "audio/Audio.h"
#include "content/TemplateLibrary.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "core/Time.h"
#include "effects/SoundManager.h"
#include "input/Input.h"
#include "net/Network.h"
#include "player/InputManager.h"
#include "progression/IGameData.h"
#include "progression/LevelNode.h"
#include "services/AnalyticsManager.h"
#include "services/RunReport.h"
#include "services/RunSummary.h"
#include "services/Util.h"
#include "session/SinglePlayerGameController.h"
#include "session/SinglePlayerLevelManager.h"
#include "session/SinglePlayerWorldManager.h"
#include "ui/LevelErrorPanel.h"
#include "ui/Menu.h"
#include "ui/Menus.h"
#include "ui/ResumePrompt.h"

// The current and last menu types, the pressed level and the pause flags are not described here;
// they start from their defaults in the header.
void MenusController::Describe(engine::TypeBuilder<MenusController>& t) {
    DescribeSingleton(t);
    t.Field("menus", &MenusController::menus);
    t.Field("currencyMenu", &MenusController::currencyMenu);
    t.Field("loadingMenu", &MenusController::loadingMenu);
    t.Field("playGameSound", &MenusController::playGameSound);
}

void MenusController::OnSingletonCreate() { IGameData::Current().ApplyAudioSettings(); }

void MenusController::OnStart() {
    // The world map opens when the controller first becomes active, unless a level was started
    // straight away.
    if (!levelPressed_) OpenWorldMapMenu();
}

// The pause is held by the runtime and the audio group, not by this object, so it would outlast
// the controller if it were not lifted here.
void MenusController::OnDestroy() {
    if (Paused()) SetPaused(false);
}

// Gives null both for a type beyond the end of the list and for an empty slot, so callers test the
// result.
Menu* MenusController::GetMenu(MenuType type) const {
    const auto i = static_cast<size_t>(type);
    return i < menus.size() ? menus[i].Get() : nullptr;
}

void MenusController::Record(MenuType type) {
    // A missing key reads as null, which is not an array, so the first record replaces it with an
    // empty list before appending.
    nlohmann::json& list = RunReport::Data()["menus"];
    if (!list.is_array()) list = nlohmann::json::array();
    list.push_back(MenuTypeName(type));
}

void MenusController::OpenMenu(MenuType type) {
    Util::LogFormat("OpenMenu for {}", MenuTypeName(type));
    // LENGTH is no menu to open, and reopening the current one would close it first and make it
    // its own last menu.
    if (type == MenuType::LENGTH || type == curMenuType) {
        Util::LogFormat("Skipping openMenu for {} (curMenuType is {})", MenuTypeName(type), MenuTypeName(curMenuType));
        return;
    }
    if (curMenuType != MenuType::LENGTH)
        if (Menu* current = GetMenu(curMenuType)) current->CloseMenu();
    if (Menu* next = GetMenu(type)) next->OpenMenu();
    // Remembered even when it is LENGTH; OpenLastMenu then asks for LENGTH and the check above
    // skips it.
    lastMenuType = curMenuType;
    curMenuType = type;
    Record(type);
}

// Leaves curMenuType as it was. A caller that ends up with no menu has to set it to LENGTH itself,
// as PlayPressed and ResumeGame do.
void MenusController::CloseCurrentMenu() {
    if (curMenuType == MenuType::LENGTH) return;
    if (Menu* current = GetMenu(curMenuType)) current->CloseMenu();
}

void MenusController::OpenLastMenu() { OpenMenu(lastMenuType); }

void MenusController::OpenWorldMapMenu() {
    CloseCurrentMenu();
    SoundManager::PlayMenuMusic();
    OpenMenu(MenuType::WORLD_MAP);
    ShowCurrencyMenu(curMenuType == MenuType::WORLD_MAP);
}

void MenusController::ShowCurrencyMenu(bool show) {
    Menu* bar = currencyMenu.Get();
    if (!bar) return;
    // Opens the bar when it is hidden or on its way out, and closes it only when it is up and not
    // yet closing, so repeated calls with the same value do not restart either one.
    if (show && !bar->canvasEnabled()) bar->OpenMenu();
    else if (show && bar->closing()) bar->OpenMenu();
    else if (!show && bar->canvasEnabled() && !bar->closing()) bar->CloseMenu();
}

void MenusController::CloseLoadingScreen() {
    Menu* loading = loadingMenu.Get();
    if (loading && loading->isOpen) loading->CloseMenu();
}

void MenusController::PlayPressed(LevelNode& level) {
    levelNode = engine::Handle<LevelNode>(&level);
    PlayPressed(level.level);
}

// Called directly, this leaves levelNode at whatever node was pressed before; only the overload
// above updates it.
void MenusController::PlayPressed(const LevelParameters& level) {
    levelPressed_ = true;
    RunSummary::MarkLevelStart(RunReport::Data(), engine::Time::time());
    SinglePlayerGameController::nodePressTime = static_cast<float>(engine::Time::time());
    AnalyticsManager::CustomEvent("pressedNodeButton", {{"nodeID", level.nodeID}, {"duration", 0.0f}});
    CloseCurrentMenu();
    ShowCurrencyMenu(false);
    if (Menu* loading = loadingMenu.Get()) loading->OpenMenu();
    // The loading menu is opened outside OpenMenu, so it is recorded by hand and never becomes
    // curMenuType.
    Record(MenuType::LOADING);
    SoundManager::PlaySound2D(playGameSound, 1.0f);
    SoundManager::StopMenuMusic();
    // Kept as a member because StartAfterDelay reads it after the wait, when the caller's
    // reference may be gone.
    pressedLevel = level;
    watchingLevel_ = true;
    const engine::TemplateLibrary* library = engine::TemplateLibrary::Current();
    // Both counters only serve as a baseline: with 3 failures counted here, a later count of 4
    // marks this level as broken, while the earlier 3 do not.
    templateFailures_ = library ? library->failureCount() : 0;
    sceneFailures_ = gameObject().runtime().sceneLoadFailures();
    InputManager::Unfreeze();
    StartSequence(StartAfterDelay());
    // No menu is current from here on, which PauseGame requires before it will pause the level.
    curMenuType = MenuType::LENGTH;
}

engine::Sequence MenusController::StartAfterDelay() {
    co_await engine::Wait::Seconds(kStartDelay);
    if (SinglePlayerGameController* controller = SinglePlayerGameController::Instance()) controller->StartGame(pressedLevel);
    else engine::Log::Error("No SinglePlayerGameController to start the level");
}

void MenusController::LevelDidEnd(int nodeId, float progress) {
    // Cleared first, so a load failure noticed after the result is in cannot abandon a level that
    // has already ended.
    watchingLevel_ = false;
    IGameData::Current().SubmitNodeProgress(nodeId, progress);
    // Written now: a crash on the way back to the map must not lose a finished level.
    IGameData::Current().Save();
    if (onLevelResult) onLevelResult(nodeId, progress);
    AnalyticsManager::LevelAttemptOver(nodeId, progress);
    Util::LogFormat("Level ended with progress {} (node {})", progress, nodeId);
    StartSequence(WorldMapAfterDelay());
}

engine::Sequence MenusController::WorldMapAfterDelay() {
    co_await engine::Wait::Seconds(kWorldMapDelay);
    OpenWorldMapMenu();
}

// ---- Pause.

bool MenusController::Paused() {
    const engine::Runtime* rt = engine::Runtime::Current();
    return rt && rt->paused();
}

bool MenusController::LevelRunning() const {
    const SinglePlayerLevelManager* level = SinglePlayerLevelManager::Instance();
    const Menu* loading = loadingMenu.Get();
    // A loading screen that is already closing no longer counts, so the level can be paused while
    // the screen goes away.
    return level && !level->endingLevel && !(loading && loading->canvasEnabled() && !loading->closing());
}

void MenusController::SetPaused(bool paused) {
    gameObject().runtime().SetPaused(paused);
    engine::Audio::SetGroupPaused(engine::AudioGroup::Effects, paused);
}

void MenusController::PauseGame(bool automatic) {
    if (Paused()) {
        // Already paused: only the reason can change, and only towards automatic. A pause the
        // player asked for becomes automatic once focus is lost, and a later manual request does
        // not undo that.
        autoPaused_ = autoPaused_ || automatic;
        return;
    }
    if (!LevelRunning() || curMenuType != MenuType::LENGTH) return;
    Util::LogFormat("Pausing the game ({})", automatic ? "automatic" : "asked");
    SetPaused(true);
    autoPaused_ = automatic;
    OpenMenu(MenuType::PAUSE);
}

void MenusController::ResumeGame() {
    if (!Paused()) return;
    CloseCurrentMenu();
    // CloseCurrentMenu does not reset this, and with PAUSE left here the next PauseGame would be
    // refused.
    curMenuType = MenuType::LENGTH;
    autoPaused_ = false;
    SetPaused(false);
    // Fingers lifted while paused were never seen by the sticks.
    if (InputManager* input = InputManager::Instance()) input->ReleaseSticks();
}

void MenusController::LeaveLevel() {
    // The pause has to end first: the return to the map waits in game seconds, which do not pass
    // while paused.
    ResumeGame();
    SinglePlayerLevelManager* level = SinglePlayerLevelManager::Instance();
    if (!level || level->endingLevel) return;
    // Input stays frozen until the next PlayPressed unfreezes it.
    InputManager::Freeze();
    level->FailLevel();
}

void MenusController::Back() {
    switch (curMenuType) {
    case MenuType::LENGTH:
        if (LevelRunning()) PauseGame(false);
        break;
    case MenuType::PAUSE: ResumeGame(); break;
    // Options opened from the pause menu go back to the pause menu, since OpenMenu stored PAUSE as
    // the last type; opened from the map they go back to the map.
    case MenuType::OPTIONS:
    case MenuType::FEEDBACK:
        if (SoundManager* sound = SoundManager::Instance()) sound->PlayMenuSound(false);
        // Out of the comfort choices or the touch test first, then out of the options.
        if (auto* options = dynamic_cast<MenuOptions*>(GetMenu(curMenuType)); options && options->ControlsShown())
            options->ShowControls(false);
        else if (options && options->TouchTestShown())
            options->ShowTouchTest(false);
        else
            OpenLastMenu();
        break;
    default: break; // the world map quits on its own; the end screen and loading take no back
    }
}

void MenusController::WatchLevelContent() {
    if (!watchingLevel_) return;
    const engine::TemplateLibrary* library = engine::TemplateLibrary::Current();
    // Templates and scenes are counted apart, and a change in either one is enough to give the
    // level up.
    const bool templateFailed = library && library->failureCount() > templateFailures_;
    if (!templateFailed && gameObject().runtime().sceneLoadFailures() == sceneFailures_) return;
    AbandonLevel(library && !library->lastError().empty() ? library->lastError()
                                                          : std::string("the level's scene failed to load"));
}

void MenusController::AbandonLevel(const std::string& why) {
    watchingLevel_ = false;
    const int node = pressedLevel.nodeID;
    engine::Log::WarningF("level {} cannot be played, back to the map: {}", node, why);
    // Lifted through SetPaused rather than ResumeGame, because the menus are closed further down.
    if (Paused()) SetPaused(false);
    autoPaused_ = false;
    StopAllSequences(); // a start still waiting would press on into the broken level
    if (engine::Network* net = engine::Network::Current(); net && net->currentSession()) net->LeaveSession();
    if (Menu* loading = loadingMenu.Get(); loading && loading->canvasEnabled() && !loading->closing()) loading->CloseMenu();
    if (curMenuType != MenuType::LENGTH && curMenuType != MenuType::WORLD_MAP) CloseCurrentMenu();
    // With WORLD_MAP still stored here, OpenMenu would take the map for already open and skip it.
    curMenuType = MenuType::LENGTH;
    // The map's scene comes back in place of whatever of the level did load.
    engine::Runtime& runtime = gameObject().runtime();
    if (runtime.activeSceneIndex() != 0)
        if (SinglePlayerWorldManager* worlds = SinglePlayerWorldManager::Instance()) worlds->UnloadLevel();
    OpenWorldMapMenu();
    if (LevelErrorPanel* panel = LevelErrorPanel::Instance())
        panel->Show(fmt::format("Level {} cannot be played: some of what it needs failed to load. {}", node + 1, why));
    if (onLevelAbandoned) onLevelAbandoned(node, why);
}

void MenusController::OnFrame() {
    WatchLevelContent();
    // The pad's east button backs out of menus only (in a level it is a fire button's neighbour);
    // start pauses and resumes a level.
    const bool inLevel = curMenuType == MenuType::LENGTH || curMenuType == MenuType::PAUSE;
    // Start acts only in a level or on the pause menu; in options it does nothing.
    const bool padStart = inLevel && engine::Input::GetPadButtonDown(engine::PadButton::Start);
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape) || padStart ||
        (curMenuType != MenuType::LENGTH && engine::Input::GetPadButtonDown(engine::PadButton::East))) {
        // A question on the screen waits for its answer: nothing beneath it backs out or quits.
        if (ModalPrompt::Top()) backTakenFrame_ = engine::Time::frameCount();
        else {
            // Marked before Back changes curMenuType. On the map itself the frame stays unmarked,
            // which leaves the press to QuitOnEscapeOrBack.
            if (curMenuType != MenuType::WORLD_MAP) backTakenFrame_ = engine::Time::frameCount();
            Back();
        }
    }
    // Plugging a pad in or out mid-level pauses, as losing focus does.
    if (engine::Input::padConnectionChanged() && LevelRunning() && !Paused()) PauseGame(true);
    Menu* current = curMenuType == MenuType::LENGTH ? nullptr : GetMenu(curMenuType);
    // The question over the map (a suspended run to resume) takes the keys from the menu beneath.
    if (const ResumePrompt* prompt = ResumePrompt::Instance(); prompt && prompt->shown()) current = nullptr;
    focus_.Update(current && current->isOpen ? current : nullptr);
}

// The initial UINT64_MAX matches no real frame number, so this is false until a press has been
// taken.
bool MenusController::BackTakenThisFrame() const { return backTakenFrame_ == engine::Time::frameCount(); }

// Gaining focus again does nothing here; the player resumes from the pause menu.
void MenusController::OnAppFocus(bool focused) {
    if (!focused) PauseGame(true);
}

void MenusController::OnAppPause(bool paused) {
    if (paused) PauseGame(true);
}
