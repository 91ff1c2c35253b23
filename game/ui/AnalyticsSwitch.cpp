/*
 * Keeps the menu's controls in step with AnalyticsConsent, which holds the answer itself. Button
 * presses end in SetSending or ShowList; changing the answer and opening the list both refresh
 * through UpdateUI. OnFrame compares revision numbers to pick up answers given elsewhere.
 */
#include "ui/AnalyticsSwitch.h"

#include <fmt/format.h>

#include "core/GameObject.h"
#include "effects/SoundManager.h"
#include "progression/TavPlayerPrefs.h"
#include "services/AnalyticsConsent.h"
#include "services/AnalyticsConsentPrompt.h"
#include "ui/Menu.h"

namespace {
void Show(const engine::Handle<engine::Button>& button, bool show) {
    if (engine::Button* b = button.Get()) b->gameObject().SetActive(show);
}

void MenuClick(bool forward) {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayMenuSound(forward);
}
} // namespace

void AnalyticsSwitch::OnStart() {
    if (!bound_) {
        // Reopened menus are started again; the listeners are added once.
        bound_ = true;
        // The listeners hold a handle instead of `this` and resolve it at each press, so a press
        // does nothing once the component is gone.
        const engine::Handle<AnalyticsSwitch> self(this);
        const auto bind = [self](const engine::Handle<engine::Button>& button, void (*act)(AnalyticsSwitch&)) {
            if (engine::Button* b = button.Get())
                b->AddListener([self, act] {
                    if (AnalyticsSwitch* s = self.Get()) act(*s);
                });
        };
        bind(onButton, [](AnalyticsSwitch& s) { s.SetSending(false); });
        bind(offButton, [](AnalyticsSwitch& s) { s.SetSending(true); });
        bind(listButton, [](AnalyticsSwitch& s) { s.ShowList(true); });
        bind(closeListButton, [](AnalyticsSwitch& s) { s.ShowList(false); });
    }
    if (engine::GameObject* panel = listPanel.Get()) panel->SetActive(false);
    UpdateUI();
}

void AnalyticsSwitch::OnFrame() {
    // The first-start question or the command line may have answered meanwhile.
    if (shownRevision_ != AnalyticsConsent::Revision()) UpdateUI();
    // A menu closing (its back control or the back key) takes the list down with it.
    engine::GameObject* panel = listPanel.Get();
    // The parent menu is looked up only while the list is open; hiding the panel ends the check
    // from the next frame on.
    if (panel && panel->activeSelf()) {
        const Menu* menu = gameObject().GetComponentInParent<Menu>(true);
        if (menu && menu->closing()) panel->SetActive(false);
    }
}

void AnalyticsSwitch::SetSending(bool on) {
    MenuClick(true);
    // The answer is set before the save so that the store is written with it. UpdateUI then notes
    // the new revision, which spares OnFrame a second refresh.
    AnalyticsConsent::Set(on ? AnalyticsConsent::Answer::Yes : AnalyticsConsent::Answer::No);
    TavPlayerPrefs::Save();
    UpdateUI();
}

void AnalyticsSwitch::ShowList(bool show) {
    MenuClick(show);
    if (show) UpdateUI();
    if (engine::GameObject* panel = listPanel.Get()) panel->SetActive(show);
}

void AnalyticsSwitch::UpdateUI() {
    // Without this, OnFrame would see a difference and refresh on every frame after a change.
    shownRevision_ = AnalyticsConsent::Revision();
    const AnalyticsConsent::Answer answer = AnalyticsConsent::Get();
    const bool on = answer == AnalyticsConsent::Answer::Yes;
    Show(onButton, on);
    Show(offButton, !on);
    if (engine::Text* list = listText.Get()) list->SetText(AnalyticsConsentPrompt::WhatWouldBeSent());
    if (engine::Text* text = answerText.Get())
        text->SetText(fmt::format("Your answer now: {}", AnalyticsConsent::Text(answer)));
}
