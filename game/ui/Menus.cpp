/*
 * Fills in the simple menus: most set transitionTime before handing over to the base open or
 * close, and some write their texts from the last run or the saved game data. The options menu
 * also changes that data and swaps its main panel for one of two others. Text and panel handles
 * may be empty, in which case that part is skipped.
 */
#include "ui/Menus.h"

#include <cmath>

#include <fmt/format.h>

#include "core/GameObject.h"
#include "effects/SoundManager.h"
#include "progression/IGameData.h"
#include "core/Time.h"
#include "services/RunReport.h"
#include "services/RunSummary.h"
#include "services/GameOptions.h"
#include "services/Util.h"
#include "ui/GameOptionsPanel.h"
#include "ui/RunSummaryText.h"
#include "session/SinglePlayerLevelManager.h"
#include "ui/Text.h"

namespace {
void SetText(const engine::Handle<engine::Text>& text, std::string_view value) {
    if (engine::Text* t = text.Get()) t->SetText(value);
}

// Empty without a session name, which blanks the text instead of showing a bare label.
std::string RunCodeLine() {
    const std::string& name = SinglePlayerLevelManager::sessionName;
    return name.empty() ? std::string() : fmt::format("Run code {}", name);
}

// Rounds instead of truncating, so a float just under a whole percent does not show one too low:
// 0.3 gives "30 %".
std::string Percent(float volume) { return fmt::format("{} %", static_cast<int>(std::lround(volume * 100.0f))); }
} // namespace

void MenuDeath::OpenMenu() {
    transitionTime = 0.3f;
    Menu::OpenMenu();
    const float p = SinglePlayerLevelManager::lastPlayedProgress;
    // Levels count from 0 inside, so level 0 is shown as "Level 1".
    SetText(level, fmt::format("Level {}", SinglePlayerLevelManager::lastPlayedLevel + 1));
    SetText(progress, fmt::format("{}% Completed", Util::CeilPercent(p)));
    SetText(code, RunCodeLine());
    // The character and the perks have written their last figures by now (the character is gone).
    RunReport::Compose();
    // Read only after Compose, which brings the report up to date for the summary and recap below.
    const nlohmann::json& report = RunReport::Data();
    SetText(summary, RunSummaryText::Summary(RunSummary::ForLevel(report, engine::Time::time())));
    // On a const json, operator[] requires the key to exist, hence the check; without a recap a
    // null value is passed on.
    SetText(recap, RunSummaryText::Recap(report.is_object() && report.contains("recap") ? report["recap"] : nlohmann::json()));
    SetText(assist, AssistLine(GameOptions::Current().assist));
    // Progress of 0.98 plays the cue, 0.99 does not.
    if (p < kCompleted) SoundManager::PlaySound2D(gameOverSound, 1.0f);
}

std::string MenuDeath::AssistLine(int percent) {
    return percent > 0 ? fmt::format("Assist mode: {} % less damage taken", percent) : std::string();
}

void MenuDeath::CloseMenu() {
    // One field serves both directions, so each open and close sets its own value before the base
    // call.
    transitionTime = 0.5f;
    Menu::CloseMenu();
}

void MenuFeedback::OpenMenu() {
    transitionTime = 0.35f;
    Menu::OpenMenu();
}

void MenuFeedback::CloseMenu() {
    transitionTime = 0.2f;
    Menu::CloseMenu();
}

void MenuLoading::OpenMenu() {
    transitionTime = 0.3f;
    Menu::OpenMenu();
}

void MenuLoading::CloseMenu() {
    transitionTime = 0.5f;
    Menu::CloseMenu();
}

void MenuPause::OpenMenu() {
    transitionTime = 0.2f;
    SetText(code, RunCodeLine());
    Menu::OpenMenu();
}

void MenuPause::CloseMenu() {
    transitionTime = 0.2f;
    Menu::CloseMenu();
}

// Leaves transitionTime as content set it. This class writes the figures only here, so a later
// change in the data shows when OpenMenu runs again.
void MenuCurrency::OpenMenu() {
    Menu::OpenMenu();
    IGameData& data = IGameData::Current();
    const std::string coins = std::to_string(data.NumCoins());
    const std::string premium = std::to_string(data.NumPremium());
    const std::string energy = fmt::format("{}/{}", data.NumEnergy(), data.MaxEnergy());
    for (auto& t : coinsText) SetText(t, coins);
    for (auto& t : premiumText) SetText(t, premium);
    for (auto& t : energyText) SetText(t, energy);
}

void MenuOptions::OpenMenu() {
    transitionTime = 0.35f;
    // Both panels are put away before the menu opens, since either may have been left showing;
    // each call also brings the main panel back.
    ShowTouchTest(false);
    ShowControls(false);
    UpdateUI();
    Menu::OpenMenu();
}

void MenuOptions::CloseMenu() {
    transitionTime = 0.2f;
    Menu::CloseMenu();
}

void MenuOptions::UpdateUI() {
    IGameData& data = IGameData::Current();
    const bool on = data.GetSoundStatus();
    if (engine::GameObject* o = soundOffButton.Get()) o->SetActive(!on);
    if (engine::GameObject* o = soundOnButton.Get()) o->SetActive(on);
    SetText(musicVolumeText, Percent(data.GetMusicVolume()));
    SetText(effectsVolumeText, Percent(data.GetEffectsVolume()));
}

// Leaves the two controls as UpdateUI would: mute = true stores sound off and shows
// soundOffButton.
void MenuOptions::ToggleSound(bool mute) {
    IGameData::Current().SetSoundOn(!mute);
    if (engine::GameObject* o = soundOffButton.Get()) o->SetActive(mute);
    if (engine::GameObject* o = soundOnButton.Get()) o->SetActive(!mute);
}

void MenuOptions::ChangeMusicVolume(float delta) {
    IGameData& data = IGameData::Current();
    // Rounding to tenths keeps repeated steps from drifting: 0.7 + 0.1 may come out slightly off
    // 0.8, but times 10 it rounds to 8 and is stored as 0.8. UpdateUI then reads the value back,
    // so the text shows what the data holds.
    data.SetMusicVolume(std::round((data.GetMusicVolume() + delta) * 10.0f) / 10.0f);
    UpdateUI();
}

void MenuOptions::ChangeEffectsVolume(float delta) {
    IGameData& data = IGameData::Current();
    data.SetEffectsVolume(std::round((data.GetEffectsVolume() + delta) * 10.0f) / 10.0f);
    UpdateUI();
}

void MenuOptions::ShowControls(bool show) {
    engine::GameObject* controls = controlsPanel.Get();
    // Leaves before the main panel is hidden, so a menu without this panel does not go blank.
    if (!controls) return;
    if (engine::GameObject* main = mainPanel.Get()) main->SetActive(!show);
    controls->SetActive(show);
    // Build runs at each showing, once the panel is active, and not on hiding.
    if (show)
        if (auto* panel = controls->GetComponentInChildren<GameOptionsPanel>()) panel->Build();
}

// Also false when content gives no controls panel.
bool MenuOptions::ControlsShown() const {
    const engine::GameObject* controls = controlsPanel.Get();
    return controls && controls->activeSelf();
}

// Switches only the main panel and this one; the controls panel is left alone, which is why
// OpenMenu hides both.
void MenuOptions::ShowTouchTest(bool show) {
    engine::GameObject* test = touchPanel.Get();
    if (!test) return;
    if (engine::GameObject* main = mainPanel.Get()) main->SetActive(!show);
    test->SetActive(show);
}

bool MenuOptions::TouchTestShown() const {
    const engine::GameObject* test = touchPanel.Get();
    return test && test->activeSelf();
}
