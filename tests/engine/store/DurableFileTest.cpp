/*
 * Drives DurableFile::Write through successful and failing saves and checks what is left on disk.
 * Faults come from a FaultyFileSystem, which installs itself as the current file system when
 * constructed and uninstalls itself when destroyed, so its scope decides which saves are affected.
 * Read, Put and Names use the standard library directly, so an injected fault cannot disturb the
 * setup or the checks.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/store/FaultyFileSystem.h"
#include "store/DurableFile.h"

using engine::DurableFile;
using store_test::FaultyFileSystem;
using store_test::Step;

namespace {

class DurableFileTest : public store_test::TempDir {};

TEST_F(DurableFileTest, ReplacesTheFileAndKeepsTheOldGenerationAsBackup) {
    const auto target = dir / "save.json";
    ASSERT_TRUE(DurableFile::Write(target, "first", {.keepBackup = true}));
    EXPECT_EQ(Read(target), "first");
    EXPECT_EQ(Names(), std::vector<std::string>{"save.json"}); // no backup of nothing

    FaultyFileSystem fs;
    fs.failAt = Step::ShortWrites; // the writer must loop until every byte is down
    // With at most 3 bytes taken per call, 10000 bytes need at least 3334 calls, the last one
    // carrying a single byte.
    const std::string big(10000, 'x');
    ASSERT_TRUE(DurableFile::Write(target, big, {.keepBackup = true}));
    ASSERT_TRUE(DurableFile::Write(target, "third", {.keepBackup = true}));
    EXPECT_EQ(Read(target), "third");
    // Only one older generation is kept: the backup now holds the second save, and "first" is
    // gone.
    EXPECT_EQ(Read(DurableFile::BackupPath(target)), big);
    EXPECT_EQ(Names(), (std::vector<std::string>{"save.json", "save.json.bak"}));
}

// Every step that can fail before the rename leaves the old file byte for byte and no temporary.
TEST_F(DurableFileTest, AFailedStepLeavesTheOldFileAsItWas) {
    struct Case {
        Step step;
        int error;
        const char* said;
    };
    const Case cases[] = {
        {Step::Create, EROFS, "creating the temporary file"}, {Step::Create, EACCES, "creating"},
        {Step::Write, ENOSPC, "writing"},                     {Step::Write, EIO, "writing"},
        {Step::Flush, ENOSPC, "flushing to disk"},            {Step::Flush, EIO, "flushing to disk"},
        {Step::Close, EIO, "closing"},                        {Step::Rename, EIO, "renaming"},
        {Step::Rename, ENOSPC, "renaming"},
    };
    const auto target = dir / "save.json";
    // The explicit length carries the string past its embedded zero byte; without it the contents
    // would end at "old".
    const std::string old = std::string("old\0bytes\n", 10);
    for (const Case& c : cases) {
        Put(target, old);
        FaultyFileSystem fs;
        // Step::Rename fails only when the source ends in .tmp, so a rename made for the backup
        // would still go through.
        fs.failAt = c.step;
        fs.error = c.error;
        const auto result = DurableFile::Write(target, "new bytes", {.keepBackup = true});
        const std::string context = std::string(c.said) + " / " + std::strerror(c.error);
        EXPECT_FALSE(result.ok) << context;
        EXPECT_NE(result.error.find(c.said), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(std::strerror(c.error)), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(target.string()), std::string::npos) << result.error;
        EXPECT_EQ(Read(target), old) << context;
        const auto names = Names();
        // Only temporaries are looked for, since a backup may already have been made before the
        // failing step.
        EXPECT_TRUE(std::none_of(names.begin(), names.end(),
                                 [](const std::string& n) { return n.find(".tmp") != std::string::npos; }))
            << context;
        // Clears that backup so the next case starts with the target alone.
        std::filesystem::remove(DurableFile::BackupPath(target));
    }
}

TEST_F(DurableFileTest, FailuresAfterTheDataIsSafeAreReportedButKeepTheNewFile) {
    // The blocks below build on each other: each save replaces the contents the one before it
    // left.
    const auto target = dir / "save.json";
    Put(target, "old");
    {
        // No backup can be made: the save itself still goes through, with a warning.
        FaultyFileSystem fs;
        fs.failAt = Step::Link;
        fs.error = EIO;
        const auto result = DurableFile::Write(target, "new", {.keepBackup = true});
        EXPECT_TRUE(result.ok);
        EXPECT_NE(result.warning.find("backup"), std::string::npos) << result.warning;
        EXPECT_EQ(Read(target), "new");
    }
    {
        // Hard links refused (a file system without them): the backup is copied instead.
        FaultyFileSystem fs;
        fs.failAt = Step::Link;
        fs.error = EPERM;
        ASSERT_TRUE(DurableFile::Write(target, "newer", {.keepBackup = true}));
        // The backup holds "new", which the previous block saved despite its failed link.
        EXPECT_EQ(Read(DurableFile::BackupPath(target)), "new");
    }
    {
        FaultyFileSystem fs;
        fs.failAt = Step::FlushDirectory;
        const auto result = DurableFile::Write(target, "newest");
        // The directory is flushed after the rename, so a failed result here does not mean the old
        // contents are still in place.
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find("flushing the directory"), std::string::npos) << result.error;
        EXPECT_EQ(Read(target), "newest");
    }
}

TEST_F(DurableFileTest, StaleTemporariesOfKilledWritersAreRemovedOnRequest) {
    const auto target = dir / "save.json";
    Put(dir / "save.json.4242.tmp", "half");
    Put(dir / "save.json.bak", "kept");
    // Shares the prefix and the .tmp ending but has "notes" where the removed file has a number,
    // so it must survive.
    Put(dir / "save.json.notes.tmp", "not ours");
    Put(target, "whole");
    DurableFile::RemoveStaleTemporaries(target);
    EXPECT_EQ(Names(), (std::vector<std::string>{"save.json", "save.json.bak", "save.json.notes.tmp"}));
}

} // namespace
