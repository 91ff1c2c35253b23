/*
 * Joins queue, sender and consent for one run. The constructor loads the queue and builds the
 * sender around it; Start makes both reachable through AnalyticsManager and sets the sender going;
 * the destructor withdraws them before stopping it. An outbox that was never started leaves
 * AnalyticsManager's pointers alone.
 */
#include "services/AnalyticsOutbox.h"

#include "services/AnalyticsConsent.h"
#include "services/AnalyticsManager.h"

AnalyticsOutbox::AnalyticsOutbox(const std::filesystem::path& dataDir, const ProductSettings& settings, bool writable,
                                 AnalyticsSender::Options options) {
    queue_ = std::make_unique<AnalyticsQueue>(dataDir / AnalyticsQueue::kFileName);
    queue_->Load();
    if (!writable) {
        // Keep what was read for the viewer, but never write or send from the second copy.
        auto readOnly = std::make_unique<AnalyticsQueue>();
        // Append numbers the records afresh, so their ids may differ from those in the file.
        for (const AnalyticsRecord& r : queue_->Snapshot()) readOnly->Append(r.service, r.name, r.values, r.time);
        queue_ = std::move(readOnly);
    }
    std::vector<AnalyticsSender::Route> routes;
    if (writable) {
        routes.push_back({AnalyticsManager::kAnalytics, settings.analyticsEndpoint, {{"X-App-Version", BREACHLINE_VERSION}}});
        routes.push_back({AnalyticsManager::kAttribution, settings.attributionEndpoint,
                          {{"X-Developer-Key", settings.attributionDeveloperKey}, {"X-App-Id", settings.packageId}}});
    }
    // The sender keeps to this queue, so any swap must come before it is built. Without write
    // access it exists but has no routes.
    sender_ = std::make_unique<AnalyticsSender>(*queue_, std::move(routes), options);
}

AnalyticsOutbox::~AnalyticsOutbox() {
    if (!started_) return;
    // Withdrawn first, so no new event reaches a queue that is about to go.
    AnalyticsManager::SetOutbox(nullptr, nullptr);
    sender_->Stop();
}

void AnalyticsOutbox::Start() {
    if (started_) return;
    started_ = true;
    // Events left from a run whose answer was later changed to no go now.
    if (AnalyticsConsent::Get() != AnalyticsConsent::Answer::Yes) queue_->Clear();
    AnalyticsManager::SetOutbox(queue_.get(), sender_.get());
    // Permission is set before the sender starts, so it begins with the current answer.
    sender_->SetSendingAllowed(AnalyticsConsent::Get() == AnalyticsConsent::Answer::Yes);
    sender_->Start();
}

nlohmann::json AnalyticsOutbox::ViewerJson(const AnalyticsQueue* queue) {
    nlohmann::json queued = nlohmann::json::array();
    if (queue)
        for (const AnalyticsRecord& r : queue->Snapshot())
            queued.push_back({{"name", r.name}, {"values", r.values}, {"time", r.time}, {"service", r.service}});
    return {{"consent", AnalyticsConsent::Text(AnalyticsConsent::Get())}, {"queued", std::move(queued)}};
}
