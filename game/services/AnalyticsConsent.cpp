/*
 * Maps the stored text to an answer and keeps the outbox in step with it. Get reads the store on
 * each call, so there is no cached answer to go stale. Set writes the store first, then empties
 * the queue and switches the sender where an outbox is installed, and raises the revision last.
 */
#include "services/AnalyticsConsent.h"

#include "services/AnalyticsManager.h"
#include "services/AnalyticsQueue.h"
#include "services/AnalyticsSender.h"
#include "store/PreferenceStore.h"

namespace {
uint32_t g_revision = 1;
}

uint32_t AnalyticsConsent::Revision() { return g_revision; }

AnalyticsConsent::Answer AnalyticsConsent::Get() {
    const std::string value = engine::PreferenceStore::Current().GetString(kKey, "");
    if (value == "yes") return Answer::Yes;
    if (value == "no") return Answer::No;
    // Any other stored text counts as unanswered, so it cannot turn sending on.
    return Answer::NotAsked;
}

void AnalyticsConsent::Set(Answer answer) {
    engine::PreferenceStore& store = engine::PreferenceStore::Current();
    if (answer == Answer::NotAsked) store.DeleteKey(kKey);
    else store.SetString(kKey, answer == Answer::Yes ? "yes" : "no");
    // Forgetting the answer empties the queue too, not just a no.
    if (answer != Answer::Yes)
        if (AnalyticsQueue* queue = AnalyticsManager::Queue()) queue->Clear();
    if (AnalyticsSender* sender = AnalyticsManager::Sender()) sender->SetSendingAllowed(answer == Answer::Yes);
    ++g_revision;
}

const char* AnalyticsConsent::Text(Answer answer) {
    switch (answer) {
    case Answer::Yes: return "yes";
    case Answer::No: return "no";
    case Answer::NotAsked: break;
    }
    return "not asked";
}

std::optional<AnalyticsConsent::Answer> AnalyticsConsent::Parse(std::string_view text) {
    if (text == "yes") return Answer::Yes;
    if (text == "no") return Answer::No;
    return std::nullopt;
}
