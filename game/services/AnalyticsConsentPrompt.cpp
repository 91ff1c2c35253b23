/*
 * Connects the two buttons to the stored consent and shows the player what is queued. OnStart
 * binds the buttons and hides the panel when an answer exists; Open shows it again later. Both
 * button listeners end in Answer, which records, saves, refreshes the texts and hides the panel.
 */
#include "services/AnalyticsConsentPrompt.h"

#include <fmt/format.h>

#include "core/GameObject.h"
#include "progression/TavPlayerPrefs.h"
#include "services/AnalyticsConsent.h"
#include "services/AnalyticsManager.h"
#include "services/AnalyticsQueue.h"
#include "ui/Button.h"
#include "ui/Text.h"

namespace {
engine::Handle<AnalyticsConsentPrompt> g_instance;
}

AnalyticsConsentPrompt* AnalyticsConsentPrompt::Instance() { return g_instance.Get(); }

void AnalyticsConsentPrompt::OnCreate() { g_instance = engine::Handle<AnalyticsConsentPrompt>(this); }

void AnalyticsConsentPrompt::OnStart() {
    // A second start must not add the listeners again, or one click would answer twice.
    if (bound_) return;
    bound_ = true;
    if (engine::Button* yes = yesButton.Get()) yes->AddListener([this] { Answer(true); });
    if (engine::Button* no = noButton.Get()) no->AddListener([this] { Answer(false); });
    if (AnalyticsConsent::Get() != AnalyticsConsent::Answer::NotAsked) {
        gameObject().SetActive(false);
        return;
    }
    UpdateUI();
}

void AnalyticsConsentPrompt::Open() {
    gameObject().SetActive(true);
    UpdateUI();
}

void AnalyticsConsentPrompt::Answer(bool yes) {
    AnalyticsConsent::Set(yes ? AnalyticsConsent::Answer::Yes : AnalyticsConsent::Answer::No);
    // AnalyticsConsent::Set leaves saving to its caller, so the answer is saved here.
    TavPlayerPrefs::Save();
    UpdateUI();
    gameObject().SetActive(false);
}

void AnalyticsConsentPrompt::UpdateUI() {
    if (engine::Text* list = sentList.Get()) list->SetText(WhatWouldBeSent());
    if (engine::Text* answer = answerText.Get())
        answer->SetText(fmt::format("Your answer now: {}", AnalyticsConsent::Text(AnalyticsConsent::Get())));
}

std::string AnalyticsConsentPrompt::WhatWouldBeSent() {
    // Texts do not wrap: the lines are broken here.
    std::string text =
        "What would be sent: the game's version, which levels you start,\n"
        "how far you get, how long loading takes and the graphics memory.\n"
        "Nothing about you, your device's name or your files.";
    const AnalyticsQueue* queue = AnalyticsManager::Queue();
    const std::vector<AnalyticsRecord> queued = queue ? queue->Snapshot() : std::vector<AnalyticsRecord>{};
    // No outbox and an empty queue read the same to the player.
    if (queued.empty()) return text + "\nNothing is waiting to be sent.";
    text += fmt::format("\nWaiting to be sent ({}):", queued.size());
    for (size_t i = 0; i < queued.size() && i < kListedEvents; ++i) {
        // Counts back from the end: with 10 queued, i = 0 reads index 9 and i = 5 reads index 4,
        // while the heading still says 10.
        const AnalyticsRecord& r = queued[queued.size() - 1 - i];
        std::string line = r.name + " " + r.values.dump();
        // 61 bytes and three dots keep a shortened line at 64.
        if (line.size() > 64) line = line.substr(0, 61) + "...";
        text += "\n  " + line;
    }
    return text;
}
