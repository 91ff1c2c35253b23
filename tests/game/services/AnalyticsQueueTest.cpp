/*
 * Checks the event queue's limits in memory and its file across a restart. Append adds at the new
 * end and drops from the old end once a limit is passed; Flush writes what is kept, and Load reads
 * it back into another queue. Each queue object on the same file plays one run of the game.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "services/AnalyticsQueue.h"

namespace {

namespace fs = std::filesystem;

// The process id keeps test processes running side by side apart, and anything left by an earlier
// process with the same id is removed first.
fs::path FreshDir(const char* name) {
    const fs::path dir = fs::temp_directory_path() / (std::string("bl-analytics-") + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::vector<std::string> Names(const AnalyticsQueue& q) {
    std::vector<std::string> names;
    for (const AnalyticsRecord& r : q.Snapshot()) names.push_back(r.name);
    return names;
}

TEST(AnalyticsQueue, DropsTheOldestPastItsBounds) {
    AnalyticsQueue byCount({}, 3, 1 << 20);
    for (const char* name : {"a", "b", "c", "d", "e"}) byCount.Append("analytics", name, {{"k", 1}}, "t");
    EXPECT_EQ(Names(byCount), (std::vector<std::string>{"c", "d", "e"}));
    EXPECT_EQ(byCount.dropped(), 2u);

    // Measures one record, so the byte limit below can be set to two and a half of them: two fit
    // and a third does not.
    AnalyticsQueue probe;
    probe.Append("analytics", "a", {{"pad", std::string(100, 'x')}}, "t");
    const size_t recordBytes = probe.bytes();
    AnalyticsQueue byBytes({}, 100, recordBytes * 2 + recordBytes / 2);
    for (const char* name : {"a", "b", "c", "d"}) byBytes.Append("analytics", name, {{"pad", std::string(100, 'x')}}, "t");
    EXPECT_EQ(Names(byBytes), (std::vector<std::string>{"c", "d"}));
    EXPECT_LE(byBytes.bytes(), recordBytes * 2 + recordBytes / 2);

    // One event too large for the file is refused, and the rest stay.
    LogCapture log;
    // The padding alone is as long as the largest record allowed, so the whole record is over the
    // limit.
    byBytes.Append("analytics", "huge", {{"pad", std::string(AnalyticsQueue::kMaxRecordBytes, 'x')}}, "t");
    EXPECT_EQ(Names(byBytes), (std::vector<std::string>{"c", "d"}));
    ASSERT_EQ(log.lines.size(), 1u);
}

TEST(AnalyticsQueue, SurvivesARestartAndSkipsDamagedLines) {
    const fs::path dir = FreshDir("restart");
    const fs::path file = dir / AnalyticsQueue::kFileName;
    {
        AnalyticsQueue q(file);
        q.Load();
        q.Append("analytics", "first", {{"Level", "0"}}, "2026-01-01T00:00:00.000Z");
        q.Append("attribution", "second", {{"level", "1"}}, "2026-01-01T00:00:01.000Z");
        q.Append("analytics", "third", {}, "2026-01-01T00:00:02.000Z");
        // Ids start at 1, so this takes out "second".
        ASSERT_EQ(q.Remove({2}), 1u);
        EXPECT_TRUE(q.dirty());
        ASSERT_TRUE(q.Flush());
        EXPECT_FALSE(q.dirty());
    }
    {
        std::ofstream damage(file, std::ios::app);
        // Two kinds of damage: valid JSON that lacks a record's fields, and a line cut off before
        // its end.
        damage << "{\"id\": \"not a record\"}\nhalf a line with no end";
    }
    LogCapture log;
    AnalyticsQueue again(file);
    again.Load();
    ASSERT_EQ(again.size(), 2u);
    const std::vector<AnalyticsRecord> records = again.Snapshot();
    EXPECT_EQ(records[0].name, "first");
    EXPECT_EQ(records[0].values, nlohmann::json({{"Level", "0"}}));
    EXPECT_EQ(records[0].time, "2026-01-01T00:00:00.000Z");
    EXPECT_EQ(records[1].name, "third");
    // Both bad lines are reported in one message.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].second.find("skipped 2 damaged line(s)"), std::string::npos);

    // New events take ids after the ones kept, and the damaged lines are gone from the next file.
    again.Append("analytics", "fourth", {}, "t");
    // Ids must not be reused after a restart, because they are what the server's answer names and
    // what Remove matches.
    EXPECT_GT(again.Snapshot().back().id, records[1].id);
    ASSERT_TRUE(again.Flush());
    AnalyticsQueue third(file);
    third.Load();
    EXPECT_EQ(Names(third), (std::vector<std::string>{"first", "third", "fourth"}));
    fs::remove_all(dir);
}

} // namespace
