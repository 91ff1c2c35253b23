#pragma once
// The simple menus: each sets its transition times and uses the base behaviour, or fills a few
// texts when it opens.
#include <string>
#include <string_view>
#include <vector>

#include "content/ContentRefs.h"
#include "ui/Menu.h"
#include "ui/Text.h"


// The end-of-level screen, for success and failure: the level and how much of it was done, the run's
// code (its session name: the same code plays the same layout again), the level's summary and the
// recap of the hits before a death (each text optional).
class MenuDeath : public Menu {
public:
    static void Describe(engine::TypeBuilder<MenuDeath>& t) {
        DescribeMenu(t);
        t.Field("level", &MenuDeath::level);
        t.Field("progress", &MenuDeath::progress);
        t.Field("gameOverSound", &MenuDeath::gameOverSound);
        t.Field("code", &MenuDeath::code);
        t.Field("summary", &MenuDeath::summary);
        t.Field("recap", &MenuDeath::recap);
        t.Field("assist", &MenuDeath::assist);
    }
    std::string_view TypeName() const override { return "MenuDeath"; }
    static constexpr float kCompleted = 0.99f; // below this the game-over cue plays

    engine::Handle<engine::Text> level, progress, code, summary, recap;
    engine::SoundRef gameOverSound;
    // "Assist mode: 40 % less damage taken" when the run was played with assist, else empty.
    engine::Handle<engine::Text> assist;
    static std::string AssistLine(int percent);

    void OpenMenu() override;
    void CloseMenu() override;
};

class MenuFeedback : public Menu {
public:
    static void Describe(engine::TypeBuilder<MenuFeedback>& t) { DescribeMenu(t); }
    std::string_view TypeName() const override { return "MenuFeedback"; }
    void OpenMenu() override;
    void CloseMenu() override;
};

class MenuLoading : public Menu {
public:
    static void Describe(engine::TypeBuilder<MenuLoading>& t) { DescribeMenu(t); }
    std::string_view TypeName() const override { return "MenuLoading"; }
    void OpenMenu() override;
    void CloseMenu() override;
};

// The in-level pause menu: resume, options, leave level; and the run's code.
class MenuPause : public Menu {
public:
    static void Describe(engine::TypeBuilder<MenuPause>& t) {
        DescribeMenu(t);
        t.Field("code", &MenuPause::code);
    }
    engine::Handle<engine::Text> code;
    std::string_view TypeName() const override { return "MenuPause"; }
    void OpenMenu() override;
    void CloseMenu() override;
};

// The currency bar on the map.
class MenuCurrency : public Menu {
public:
    static void Describe(engine::TypeBuilder<MenuCurrency>& t) {
        DescribeMenu(t);
        t.Field("coinsText", &MenuCurrency::coinsText);
        t.Field("premiumText", &MenuCurrency::premiumText);
        t.Field("energyText", &MenuCurrency::energyText);
    }
    std::string_view TypeName() const override { return "MenuCurrency"; }

    std::vector<engine::Handle<engine::Text>> coinsText, premiumText, energyText;

    void OpenMenu() override;
};

// Sound switch and the music and effects volumes.
class MenuOptions : public Menu {
public:
    static void Describe(engine::TypeBuilder<MenuOptions>& t) {
        DescribeMenu(t);
        t.Field("soundOnButton", &MenuOptions::soundOnButton);
        t.Field("soundOffButton", &MenuOptions::soundOffButton);
        t.Field("musicVolumeText", &MenuOptions::musicVolumeText);
        t.Field("effectsVolumeText", &MenuOptions::effectsVolumeText);
        t.Field("mainPanel", &MenuOptions::mainPanel);
        t.Field("controlsPanel", &MenuOptions::controlsPanel);
        t.Field("touchPanel", &MenuOptions::touchPanel);
    }
    std::string_view TypeName() const override { return "MenuOptions"; }
    static constexpr float kVolumeStep = 0.1f;

    engine::Handle<engine::GameObject> soundOnButton, soundOffButton;
    engine::Handle<engine::Text> musicVolumeText, effectsVolumeText;
    // The comfort and access choices (a GameOptionsPanel) take the menu's place while shown; the
    // menu opens on its main panel.
    engine::Handle<engine::GameObject> mainPanel, controlsPanel;
    // The touch test (a TouchDiagnostics) takes the menu's place the same way.
    engine::Handle<engine::GameObject> touchPanel;

    void OpenMenu() override;
    void CloseMenu() override;
    void UpdateUI() override;
    // The sound switch: the control shown while sound is on passes true (mute), the one shown
    // while it is off passes false.
    void ToggleSound(bool mute);
    void ChangeMusicVolume(float delta);
    void ChangeEffectsVolume(float delta);
    void ShowControls(bool show);
    bool ControlsShown() const;
    void ShowTouchTest(bool show);
    bool TouchTestShown() const;
};
