/*
 * Runs a preference store against a real temporary directory and checks its values, the files it
 * leaves on disk and the lines it logs. The usual path is Open, a few Set calls, SaveAndFlush,
 * then a second store on the same directory that reads back what landed. Where the disk has to
 * fail or be watched, a FaultyFileSystem is alive during the save. A HeadlessWorld gathers the
 * log, so the place where it is created decides which lines a test counts. The directory lock
 * lives as long as the store that took it: a scope that ends frees it, while a store opened beside
 * a living one can still read.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/store/FaultyFileSystem.h"
#include "store/DurableFile.h"
#include "store/PreferenceStore.h"
#include "support/HeadlessWorld.h"

using engine::PreferenceStore;
using store_test::FaultyFileSystem;
using store_test::Step;

namespace {

std::string FloatKey(size_t i) { return fmt::format("f{}", i); }

class PreferenceStoreTest : public store_test::TempDir {
protected:
    std::filesystem::path File() const { return dir / PreferenceStore::kFileName; }
    std::filesystem::path Backup() const { return engine::DurableFile::BackupPath(File()); }
    // Finds the copies set aside at load by the ".damaged-" in their names. The rest of the name
    // is left open, so tests take the full name from here.
    std::vector<std::string> Damaged() const {
        std::vector<std::string> out;
        for (const auto& n : Names())
            if (n.find(".damaged-") != std::string::npos) out.push_back(n);
        return out;
    }
};

TEST_F(PreferenceStoreTest, TypedValuesSurviveASaveAndAReopen) {
    // Values that a careless text round trip would change: fractions with no exact binary form, a
    // negative zero, a tiny and the largest float, and an infinity, for which JSON has no number.
    const float awkward[] = {0.6f, 1.0f / 3.0f, -0.0f, 1e-30f, std::numeric_limits<float>::max(),
                             std::numeric_limits<float>::infinity()};
    {
        PreferenceStore store;
        store.Open(dir);
        store.SetInt("numCoins", 90);
        store.SetInt("min", std::numeric_limits<int32_t>::min());
        store.SetString("name", "quote \" backslash \\ newline \n tab \t é");
        // The literal is split because "\xffb" would be read as one hex escape. The length 3
        // covers the bytes 61 ff 62.
        store.SetString("broken", std::string("a\xff" "b", 3)); // not UTF-8: must not spoil the file
        for (size_t i = 0; i < std::size(awkward); ++i) store.SetFloat(FloatKey(i), awkward[i]);
        // Kept out of the array because NaN compares unequal to itself, so the EXPECT_EQ in the
        // loop below could not pass for it.
        store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        // The same key set twice with different types: the second call has to replace the type
        // along with the value.
        store.SetInt("replaced", 1);
        store.SetString("replaced", "now text");
        ASSERT_TRUE(store.SaveAndFlush());
        // The float is written in short form. Widened to double first, 0.6f would print as
        // 0.6000000238418579.
        EXPECT_NE(Read(File()).find("\"f0\": {\"type\": \"float\", \"value\": 0.6}"), std::string::npos) << Read(File());
    }
    // Created once the first store is gone and its lock free, so a single logged line here would
    // mean that the load itself complained.
    testing_support::HeadlessWorld world;
    PreferenceStore store;
    store.Open(dir);
    EXPECT_TRUE(world.logLines().empty());
    EXPECT_EQ(store.GetInt("numCoins", 0), 90);
    EXPECT_EQ(store.GetInt("min", 0), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(store.GetString("name", ""), "quote \" backslash \\ newline \n tab \t é");
    // The byte ff became U+FFFD, which is ef bf bd in UTF-8; the letters on both sides are
    // untouched.
    EXPECT_EQ(store.GetString("broken", ""), "a\xef\xbf\xbd" "b");
    for (size_t i = 0; i < std::size(awkward); ++i) {
        const float f = store.GetFloat(FloatKey(i), 99);
        EXPECT_EQ(f, awkward[i]) << i;
        // -0.0f == 0.0f holds, so the comparison above would miss a lost sign.
        EXPECT_EQ(std::signbit(f), std::signbit(awkward[i])) << i;
    }
    EXPECT_TRUE(std::isnan(store.GetFloat("nan", 0)));
    // Another type than the one asked for reads as the default.
    EXPECT_EQ(store.GetInt("replaced", 7), 7);
    EXPECT_EQ(store.GetString("numCoins", "none"), "none");
    EXPECT_EQ(store.GetFloat("numCoins", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("replaced", ""), "now text");
}

TEST_F(PreferenceStoreTest, EachSaveKeepsThePreviousGenerationAsBackup) {
    PreferenceStore store;
    store.Open(dir);
    store.SetInt("gen", 1);
    ASSERT_TRUE(store.SaveAndFlush());
    // Kept as raw text, so the backup is compared byte for byte with the earlier file and not just
    // by its value.
    const std::string first = Read(File());
    store.SetInt("gen", 2);
    ASSERT_TRUE(store.SaveAndFlush());
    EXPECT_EQ(Read(Backup()), first);
    // Nothing changed: nothing written.
    const auto before = std::filesystem::last_write_time(File());
    // Setting the value the store already holds must not mark it dirty; the unchanged write time
    // below then shows that the save left the file alone.
    store.SetInt("gen", 2);
    EXPECT_FALSE(store.dirty());
    ASSERT_TRUE(store.SaveAndFlush());
    EXPECT_EQ(std::filesystem::last_write_time(File()), before);
}

// What a file on disk turns into at load.
TEST_F(PreferenceStoreTest, LoadingADamagedFileKeepsItAsideAndFallsBackToTheBackup) {
    // The main file holds gen 1 and the backup gen 0, so the value read later tells which of the
    // two was loaded.
    const std::string sound = PreferenceStore::Serialize({{"gen", {PreferenceStore::Type::Int, 1}}});
    const std::string backupSound = PreferenceStore::Serialize({{"gen", {PreferenceStore::Type::Int, 0}}});
    struct Case {
        const char* name;
        std::string file;
        // A part of the log line that has to name the reason.
        const char* why;
    };
    // Each entry breaks one rule of the format. The binary one passes its length, 10, because a
    // plain C string would end at the leading zero byte. In "huge number" column 58 is where 1e999
    // starts, a number too large for a double. 4294967296 is 2^32: cut to 32 bits it would quietly
    // become 0 instead of being refused.
    const Case cases[] = {
        {"empty", "", "empty"},
        {"truncated", sound.substr(0, sound.size() / 2), "malformed JSON at line 4 column"},
        {"binary", std::string("\0\x01\x02garbage", 10), "malformed JSON at line 1 column 1"},
        {"huge number", R"({"format": 1, "values": {"f": {"type": "float", "value": 1e999}}})",
         "malformed JSON at line 1 column 58"},
        {"deep", R"({"format": 1, "values": {"a": )" + std::string(5000, '[') + std::string(5000, ']') + "}}",
         "nested deeper than"},
        {"array", "[1, 2]", "not a JSON object"},
        {"no version", R"({"values": {}})", "no format version"},
        {"newer version", R"({"format": 2, "values": {}})", "format version 2"},
        {"no values", R"({"format": 1})", "no \"values\""},
        {"int as text", R"({"format": 1, "values": {"gen": {"type": "int", "value": "1"}}})", "\"gen\" is not an int"},
        {"int too big", R"({"format": 1, "values": {"gen": {"type": "int", "value": 4294967296}}})", "out of the int range"},
        {"float as bool", R"({"format": 1, "values": {"f": {"type": "float", "value": true}}})", "not a float"},
        {"string as int", R"({"format": 1, "values": {"s": {"type": "string", "value": 3}}})", "not a string"},
        {"unknown type", R"({"format": 1, "values": {"d": {"type": "double", "value": 3}}})", "unknown type"},
        {"bare value", R"({"format": 1, "values": {"gen": 1}})", "not a {type, value} object"},
    };
    // In the second round the backup has the same damaged content as the file, so nothing is left
    // to fall back to.
    for (const bool backupIsSound : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (backupIsSound ? ", sound backup" : ", damaged backup"));
            // Starts from an empty directory, or copies set aside by earlier cases would be
            // counted too.
            std::filesystem::remove_all(dir);
            std::filesystem::create_directories(dir);
            Put(File(), c.file);
            Put(Backup(), backupIsSound ? backupSound : c.file);
            testing_support::HeadlessWorld world;
            PreferenceStore store;
            EXPECT_TRUE(store.Open(dir));
            // One line has to tell the whole story, even when file and backup are both damaged. It
            // is an ASSERT because the next line indexes the log.
            ASSERT_EQ(world.logLines().size(), 1u);
            const std::string& line = world.logLines()[0];
            EXPECT_NE(line.find(c.why), std::string::npos) << line;
            const auto damaged = Damaged();
            // Also one when the backup is damaged as well: the main file is what gets kept aside.
            ASSERT_EQ(damaged.size(), 1u);
            EXPECT_NE(line.find(damaged[0]), std::string::npos) << line; // it says where the copy is
            // The copy must hold the original bytes, so that nothing of the player's data is lost
            // by the fallback.
            EXPECT_EQ(Read(dir / damaged[0]), c.file);
            if (backupIsSound) {
                EXPECT_NE(line.find("loaded the backup"), std::string::npos) << line;
                // The default -1 is neither generation, so a 0 can come only from the backup.
                EXPECT_EQ(store.GetInt("gen", -1), 0);
            } else {
                EXPECT_NE(line.find("starting fresh"), std::string::npos) << line;
                EXPECT_TRUE(store.values().empty());
            }
            // The game goes on, and the next save puts a sound file back.
            ASSERT_TRUE(store.SaveAndFlush());
            // `store` still holds the lock, so this one merely reads. What it logs about that
            // comes after the count above was checked.
            PreferenceStore again;
            again.Open(dir);
            EXPECT_EQ(again.values(), store.values());
        }
    }
}

TEST_F(PreferenceStoreTest, AMissingFileIsAFreshStoreAndAnUnreadableOneIsKeptAside) {
    {
        // A first start is no fault: the directory has no file yet, and the store must come up
        // empty without logging.
        testing_support::HeadlessWorld world;
        PreferenceStore store;
        EXPECT_TRUE(store.Open(dir));
        EXPECT_TRUE(store.values().empty());
        EXPECT_TRUE(world.logLines().empty());
    }
    // Something unreadable in its place: a folder, or a FIFO (which must not stall the start).
    struct Case {
        const char* name;
        void (*make)(const std::filesystem::path&);
        const char* why;
    };
    // Opening a FIFO for reading normally blocks until something opens it for writing. Nothing
    // does here, so a loader that simply opened the path would hang the test.
    const Case cases[] = {
        {"folder", [](const std::filesystem::path& p) { std::filesystem::create_directories(p); }, "is a folder, not a file"},
        {"fifo", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        c.make(File());
        testing_support::HeadlessWorld world;
        PreferenceStore store;
        store.Open(dir);
        EXPECT_TRUE(world.SawLine(c.why)) << testing::PrintToString(world.logLines());
        // Moving the folder or FIFO aside also frees the name, which the save below needs to put a
        // regular file there.
        EXPECT_EQ(Damaged().size(), 1u);
        store.SetInt("gen", 1);
        EXPECT_TRUE(store.SaveAndFlush());
    }
}

TEST_F(PreferenceStoreTest, AFailedSaveLeavesTheFileAndSaysSoOnce) {
    PreferenceStore store;
    store.Open(dir);
    store.SetInt("gen", 1);
    ASSERT_TRUE(store.SaveAndFlush());
    // The content with gen 1, which has to survive all six failures below unchanged.
    const std::string saved = Read(File());
    for (const Step step : {Step::Write, Step::Flush, Step::Rename}) {
        for (const int error : {ENOSPC, EIO}) {
            testing_support::HeadlessWorld world;
            world.ExpectError("cannot save");
            // It is not handed to the store: being alive is enough for the saves to go through it.
            // When it leaves scope, the real disk is back.
            FaultyFileSystem fs;
            fs.failAt = step;
            fs.error = error;
            // Only the first pass changes the value. In later passes gen is already 2, yet the
            // save is still tried, because a failed save leaves the store dirty.
            store.SetInt("gen", 2);
            EXPECT_FALSE(store.SaveAndFlush());
            // The world is new in each pass, so this counts the lines of one failure.
            EXPECT_EQ(world.logLines().size(), 1u);
            EXPECT_EQ(Read(File()), saved);
            EXPECT_EQ(store.GetInt("gen", 0), 2); // the game goes on with its values
        }
    }
    // Once the disk is fine again, the next save goes through.
    EXPECT_TRUE(store.dirty());
    EXPECT_TRUE(store.SaveAndFlush());
    PreferenceStore reread;
    reread.Open(dir);
    EXPECT_EQ(reread.GetInt("gen", 0), 2);
}

TEST_F(PreferenceStoreTest, SavesInQuickSuccessionLandOldestFirstAndTheStoreWaitsForTheNewest) {
    // Passes every call through, noting each generation the writer puts in place.
    struct Recording : FaultyFileSystem {
        std::vector<int32_t> placed;
        // Parses the target after the rename has succeeded, so a generation is noted only when it
        // is readable in place. The ".tmp" check leaves out renames that do not put a new save in
        // place.
        int Rename(const std::filesystem::path& a, const std::filesystem::path& b) override {
            const int r = FaultyFileSystem::Rename(a, b);
            PreferenceStore::Values values;
            std::string why;
            if (r == 0 && a.extension() == ".tmp" && PreferenceStore::Parse(Read(b), values, why))
                placed.push_back(values["gen"].i);
            return r;
        }
    };
    // Declared outside the block so that it outlives the store, whose writer calls it until the
    // store is gone. By the time `placed` is read, nothing adds to it any more.
    Recording fs;
    {
        PreferenceStore store;
        store.Open(dir);
        // Save does not wait for the disk, so a newer generation may overtake one still waiting.
        // `placed` can therefore be shorter than 100 entries.
        for (int32_t gen = 1; gen <= 100; ++gen) {
            store.SetInt("gen", gen);
            ASSERT_TRUE(store.Save());
        }
    } // gone only once the newest generation is on disk
    ASSERT_FALSE(fs.placed.empty());
    EXPECT_EQ(fs.placed.back(), 100);
    // Looks for a neighbour pair where the first is not smaller than the second. 1, 4, 100 passes,
    // gaps and all; 4, 4 or 5, 3 fails.
    EXPECT_TRUE(std::adjacent_find(fs.placed.begin(), fs.placed.end(), std::greater_equal<>()) == fs.placed.end())
        << testing::PrintToString(fs.placed);
    PreferenceStore reread;
    reread.Open(dir);
    EXPECT_EQ(reread.GetInt("gen", 0), 100);
}

TEST_F(PreferenceStoreTest, AFailedBackgroundSaveIsReportedOnTheGameThreadAndTriedAgain) {
    PreferenceStore store;
    store.Open(dir);
    store.SetInt("gen", 1);
    ASSERT_TRUE(store.SaveAndFlush());
    const std::string saved = Read(File());
    testing_support::HeadlessWorld world;
    world.ExpectError("cannot save");
    {
        FaultyFileSystem fs;
        fs.failAt = Step::Flush;
        store.SetInt("gen", 2);
        EXPECT_TRUE(store.Save()); // handed over: the frame does not wait for the disk
        // Waits for the write and brings back its result. It has to come before the block ends,
        // while the faulty file system is still there to make the write fail.
        EXPECT_FALSE(store.Flush());
    }
    EXPECT_EQ(world.logLines().size(), 1u);
    EXPECT_EQ(Read(File()), saved);
    EXPECT_TRUE(store.dirty()); // nothing changed since, yet the next save writes
    EXPECT_TRUE(store.SaveAndFlush());
    // Still the one line from the failure: the retry that worked adds none.
    EXPECT_EQ(world.logLines().size(), 1u);
    PreferenceStore reread;
    reread.Open(dir);
    EXPECT_EQ(reread.GetInt("gen", 0), 2);
}

TEST_F(PreferenceStoreTest, ASecondProcessOnTheDirectoryReadsButDoesNotSave) {
    PreferenceStore first;
    ASSERT_TRUE(first.Open(dir));
    first.SetInt("gen", 1);
    ASSERT_TRUE(first.SaveAndFlush());
    {
        testing_support::HeadlessWorld world;
        PreferenceStore second; // a lock is per open file, so this stands in for another process
        // False means that the lock was not obtained. The values are loaded all the same, as the
        // next checks show.
        EXPECT_FALSE(second.Open(dir));
        EXPECT_TRUE(world.SawLine("another Breachline is using"));
        EXPECT_EQ(second.GetInt("gen", 0), 1);
        second.SetInt("gen", 99);
        EXPECT_FALSE(second.SaveAndFlush());
        // The one line came from Open; the refused save does not repeat it.
        EXPECT_EQ(world.logLines().size(), 1u);
    }
    PreferenceStore reread; // still locked by `first`: reads what `first` saved
    reread.Open(dir);
    EXPECT_EQ(reread.GetInt("gen", 0), 1);
}

TEST_F(PreferenceStoreTest, TheLockIsFreeOnceTheOwnerIsGone) {
    // Stands for a temporary file left by a process that died in the middle of a save.
    Put(dir / "prefs.json.777.tmp", "half a save");
    {
        PreferenceStore first;
        ASSERT_TRUE(first.Open(dir));
    }
    PreferenceStore second;
    EXPECT_TRUE(second.Open(dir));
    // The lock file stays behind, yet the second store could open: what counts is the lock held on
    // it, not that it exists. No prefs.json is there, since neither store saved.
    EXPECT_EQ(Names(), std::vector<std::string>{"prefs.lock"}); // the leftover temporary is gone
}

} // namespace
