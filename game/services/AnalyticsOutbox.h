#pragma once
// The analytics outbox of one run of the game: the queue file in the data directory, the
// background sender with a route per service taken from the product settings, and the consent that
// lets it send. While it lives, AnalyticsManager queues agreed events into it. As a runtime system
// it writes the sender's log lines on the game thread.
#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "core/RuntimeSystem.h"
#include "services/AnalyticsQueue.h"
#include "services/AnalyticsSender.h"
#include "services/ProductSettings.h"

class AnalyticsOutbox : public engine::RuntimeSystem {
public:
    // `writable` false (another copy of the game owns the data directory): the queue is read but
    // neither written nor sent.
    AnalyticsOutbox(const std::filesystem::path& dataDir, const ProductSettings& settings, bool writable,
                    AnalyticsSender::Options options = {});
    ~AnalyticsOutbox() override;

    // Installs the outbox and starts the sender.
    void Start();
    AnalyticsQueue& queue() { return *queue_; }
    AnalyticsSender& sender() { return *sender_; }

    // What the local viewer prints and the options menu lists:
    // {"consent": "yes"|"no"|"not asked", "queued": [{"name", "values", "time", "service"}, ...]}
    static nlohmann::json ViewerJson(const AnalyticsQueue* queue);

    void OnPollInput(engine::Runtime&) override { sender_->WritePendingLog(); }

private:
    std::unique_ptr<AnalyticsQueue> queue_;
    std::unique_ptr<AnalyticsSender> sender_;
    bool started_ = false;
};
