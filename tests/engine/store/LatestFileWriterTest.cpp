// The background writer: requests land in order with only the newest waiting one kept, failures come
// back to the caller's thread, and a process killed in the middle of a write leaves the previous
// generation whole.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/store/FaultyFileSystem.h"
#include "store/DurableFile.h"
#include "store/LatestFileWriter.h"

using engine::LatestFileWriter;

namespace {

class LatestFileWriterTest : public store_test::TempDir {};

// Holds every write until it is let go, and notes the bytes of each one that reaches the disk.
class GatedFileSystem : public engine::FileSystem {
public:
    GatedFileSystem() { engine::FileSystem::SetCurrent(this); }
    ~GatedFileSystem() override { engine::FileSystem::SetCurrent(nullptr); }

    long Write(int fd, const char* data, size_t size) override {
        std::unique_lock lock(mutex);
        ++waiting;
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
        written.emplace_back(data, size);
        return FileSystem::Write(fd, data, size);
    }
    void WaitForWriter() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return waiting > 0; });
    }
    void Open() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int waiting = 0;
    std::vector<std::string> written;
};

TEST_F(LatestFileWriterTest, TheNewestRequestWinsAndRequestsLandInOrder) {
    const auto target = dir / "record.json";
    GatedFileSystem fs;
    LatestFileWriter writer;
    writer.Open(target);
    std::string buffer = "gen0";
    writer.Write(buffer);
    fs.WaitForWriter(); // gen0 is under way; the ones after it queue behind it
    for (int gen = 1; gen <= 9; ++gen) {
        buffer = "gen" + std::to_string(gen);
        writer.Write(buffer);
    }
    fs.Open();
    ASSERT_TRUE(writer.Flush());
    EXPECT_EQ(fs.written, (std::vector<std::string>{"gen0", "gen9"})) << "the waiting generations between are dropped";
    EXPECT_EQ(Read(target), "gen9");

    // A removal after a write, and a write after a removal: the file ends as the last one says.
    buffer = "gen10";
    writer.Write(buffer);
    writer.Remove();
    ASSERT_TRUE(writer.Flush());
    EXPECT_FALSE(std::filesystem::exists(target));
    writer.Remove();
    buffer = "gen11";
    writer.Write(buffer);
    writer.Stop(); // stopping writes what is pending
    EXPECT_EQ(Read(target), "gen11");
    EXPECT_EQ(Names(), std::vector<std::string>{"record.json"}) << "no temporary is left";
    EXPECT_EQ(writer.TakeErrors(), "");
}

TEST_F(LatestFileWriterTest, TheBuffersCirculateWithTheirStorage) {
    LatestFileWriter writer;
    writer.Open(dir / "record.json", 1024);
    std::string buffer;
    buffer.reserve(1024);
    for (int i = 0; i < 20; ++i) {
        buffer.assign(static_cast<size_t>(100 + i), 'x');
        writer.Write(buffer);
        EXPECT_GE(buffer.capacity(), 1024u) << "the buffer handed back is one of the writer's, as large";
        if (i % 3 == 0) writer.Flush();
    }
    ASSERT_TRUE(writer.Flush());
    EXPECT_EQ(Read(dir / "record.json"), std::string(119, 'x'));
}

TEST_F(LatestFileWriterTest, AFailureIsReportedOnceAndLeavesThePreviousFile) {
    const auto target = dir / "record.json";
    Put(target, "previous");
    store_test::FaultyFileSystem fs;
    fs.failAt = store_test::Step::Flush;
    fs.error = ENOSPC;
    LatestFileWriter writer;
    writer.Open(target);
    std::string buffer = "next";
    writer.Write(buffer);
    EXPECT_FALSE(writer.Flush());
    const std::string errors = writer.TakeErrors();
    EXPECT_NE(errors.find("cannot save '" + target.string() + "'"), std::string::npos) << errors;
    EXPECT_NE(errors.find("flushing to disk"), std::string::npos) << errors;
    EXPECT_EQ(writer.TakeErrors(), "") << "each failure is told once";
    EXPECT_EQ(Read(target), "previous");
    EXPECT_EQ(Names(), std::vector<std::string>{"record.json"});

    fs.failAt = store_test::Step::None;
    buffer = "after";
    writer.Write(buffer);
    EXPECT_TRUE(writer.Flush()) << "a later write that goes through clears the failure";
    EXPECT_EQ(Read(target), "after");
}

// Writes half of the bytes and then kills the process, as a crash in the middle of a write would.
class DyingFileSystem : public engine::FileSystem {
public:
    long Write(int fd, const char* data, size_t size) override {
        FileSystem::Write(fd, data, size / 2);
        FileSystem::Flush(fd);
        raise(SIGKILL);
        return -EIO;
    }
};

TEST_F(LatestFileWriterTest, AProcessKilledMidWriteLeavesThePreviousRecordWhole) {
    const auto target = dir / "record.json";
    ASSERT_TRUE(engine::DurableFile::Write(target, "{\"room\": 3}\n"));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        DyingFileSystem dying;
        engine::FileSystem::SetCurrent(&dying);
        LatestFileWriter writer;
        writer.Open(target);
        std::string buffer = "{\"room\": 4, \"padding\": \"" + std::string(4000, 'x') + "\"}\n";
        writer.Write(buffer);
        writer.Flush();
        _exit(0); // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(Read(target), "{\"room\": 3}\n");
    // The half-written temporary is all that is left of the new one; the next owner clears it.
    EXPECT_EQ(Names().size(), 2u);
    engine::DurableFile::RemoveStaleTemporaries(target);
    EXPECT_EQ(Names(), std::vector<std::string>{"record.json"});
}

} // namespace
