#pragma once
// An in-memory preference store and analytics queue made current for one test, a fixed clock, and
// the attribution client reset; everything is put back afterwards.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/AnalyticsConsent.h"
#include "services/AnalyticsManager.h"
#include "services/AnalyticsQueue.h"
#include "services/AttributionClient.h"
#include "store/PreferenceStore.h"

class AnalyticsFixture : public testing::Test {
protected:
    static constexpr const char* kKey = "TestKey0123456789abcde"; // 22 letters and digits

    void SetUp() override {
        engine::PreferenceStore::SetCurrent(&store);
        AnalyticsManager::ClearRecentEvents();
        AnalyticsManager::clock = [] { return std::string("2026-01-02T03:04:05.006Z"); };
        AnalyticsManager::SetOutbox(&queue, nullptr);
        AttributionClient::Reset();
    }
    void TearDown() override {
        AnalyticsManager::SetOutbox(nullptr, nullptr);
        AnalyticsManager::clock = nullptr;
        AnalyticsManager::ClearRecentEvents();
        AttributionClient::Reset();
        engine::PreferenceStore::SetCurrent(nullptr);
    }

    void StartAttribution() {
        AttributionClient::SetDeveloperKey(kKey);
        AttributionClient::SetAppId("game.breachline.test");
        ASSERT_TRUE(AttributionClient::Init(kKey, "Attribution"));
    }

    // "service:name" of each queued record, oldest first.
    std::vector<std::string> QueuedNames() const {
        std::vector<std::string> names;
        for (const AnalyticsRecord& r : queue.Snapshot()) names.push_back(r.service + ":" + r.name);
        return names;
    }

    engine::PreferenceStore store;
    AnalyticsQueue queue;
};
