#pragma once
// The analytics question: a panel that opens by itself at the first start (while the answer is
// "not asked") and whenever the options ask for it (Open), says what would be sent, and records the
// player's yes or no. Both answers close it; the game plays the same either way.
#include <string>
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "ui/Button.h"
#include "ui/Text.h"

class AnalyticsConsentPrompt : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<AnalyticsConsentPrompt>& t) {
        t.Field("yesButton", &AnalyticsConsentPrompt::yesButton);
        t.Field("noButton", &AnalyticsConsentPrompt::noButton);
        t.Field("sentList", &AnalyticsConsentPrompt::sentList);
        t.Field("answerText", &AnalyticsConsentPrompt::answerText);
    }
    std::string_view TypeName() const override { return "AnalyticsConsentPrompt"; }

    static constexpr size_t kListedEvents = 6; // queued events named in the list, newest first

    engine::Handle<engine::Button> yesButton, noButton;
    engine::Handle<engine::Text> sentList;   // what would be sent
    engine::Handle<engine::Text> answerText; // the answer standing now

    // The most recently made one (closed or open).
    static AnalyticsConsentPrompt* Instance();

    // Shows the panel with the list brought up to date.
    void Open();
    void Answer(bool yes);
    void UpdateUI();
    // The text of the list: what every event holds, then the events waiting to go.
    static std::string WhatWouldBeSent();

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    bool bound_ = false;
};
