/*
 * Checks the id file that DeviceId keeps in a data directory: made on the first load, returned
 * unchanged afterwards, replaced when its text is malformed, and bypassed when it cannot be read
 * or written. The fixture gives each of its tests a directory under the system's temporary path.
 * Those tests compare the returned id, what is on disk and the log lines of a HeadlessWorld that
 * is alive while LoadOrCreate runs.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "net/DeviceId.h"
#include "support/HeadlessWorld.h"

using engine::DeviceId;
namespace fs = std::filesystem;

namespace {

class DeviceIdFile : public testing::Test {
protected:
    // The path carries the running test's name, so the tests share no files, and it is cleared
    // first in case an aborted run left something behind. The directory is not created here,
    // because the first-run test needs it to be missing.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("bl-device-id-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Reads the file byte for byte, line end included. A file that cannot be opened gives an empty
    // string.
    std::string FileText() const {
        std::ifstream in(dir / "data" / DeviceId::kFileName);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void WriteFile(const std::string& text) const {
        fs::create_directories(dir / "data");
        std::ofstream(dir / "data" / DeviceId::kFileName, std::ios::binary) << text;
    }
    fs::path dir;
};

TEST_F(DeviceIdFile, CreatedOnceInANewDirectoryAndKept) {
    testing_support::HeadlessWorld world;
    // Neither dir nor its "data" folder exists yet, so this call has to create both levels before
    // it can write the file.
    const std::string first = DeviceId::LoadOrCreate(dir / "data");
    EXPECT_TRUE(DeviceId::IsValid(first)) << first;
    EXPECT_EQ(FileText(), first + "\n");
    EXPECT_EQ(DeviceId::LoadOrCreate(dir / "data"), first);
    EXPECT_TRUE(world.logLines().empty());
    EXPECT_NE(DeviceId::Generate(), DeviceId::Generate());
}

TEST_F(DeviceIdFile, ABadFileIsReplacedWithAWarning) {
    const std::string longHex(64, 'a');
    // Each text is malformed in its own way: empty, plain words, upper-case digits, 16 digits, 64
    // digits, and 16 digits followed by control bytes. The explicit length of 19 (16 + 3) keeps
    // the embedded zero byte, which would otherwise end the string at 16.
    const std::string bad[] = {"",
                               "not an id",
                               "0123456789ABCDEF0123456789ABCDEF",
                               "0123456789abcdef",
                               longHex,
                               std::string("0123456789abcdef\0\x01\x02", 19)};
    for (const std::string& text : bad) {
        testing_support::HeadlessWorld world;
        WriteFile(text);
        const std::string id = DeviceId::LoadOrCreate(dir / "data");
        EXPECT_TRUE(DeviceId::IsValid(id)) << "for file text '" << text << "'";
        EXPECT_TRUE(world.SawLine("replacing it with a new id"));
        EXPECT_EQ(FileText(), id + "\n");
        EXPECT_EQ(DeviceId::LoadOrCreate(dir / "data"), id);
    }
}

TEST_F(DeviceIdFile, AnUnwritableDirectoryStillGivesAnId) {
    testing_support::HeadlessWorld world;
    fs::create_directories(dir);
    // A regular file takes the directory's place, so nothing can be created beneath it. This fails
    // for a privileged user too, which removing the write permission would not ensure.
    std::ofstream(dir / "data") << "a file where the directory should be";
    const std::string id = DeviceId::LoadOrCreate(dir / "data");
    EXPECT_TRUE(DeviceId::IsValid(id));
    EXPECT_TRUE(world.SawLine("lasts only for this run"));
}

// What cannot be read may still hold the good id: it is left alone and the run uses an id of its
// own. A FIFO in its place must not stall the start.
TEST_F(DeviceIdFile, AFileThatCannotBeReadIsLeftAloneForASessionId) {
    const struct {
        const char* what;
        void (*make)(const fs::path& file);
    } cases[] = {
        {"fifo", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"folder", [](const fs::path& file) { fs::create_directory(file); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::HeadlessWorld world;
        // Both cases use the same path, so the FIFO must be gone before a folder can be made under
        // its name.
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        const fs::path file = dir / "data" / DeviceId::kFileName;
        c.make(file);
        const auto type = fs::status(file).type();
        const std::string id = DeviceId::LoadOrCreate(dir / "data");
        EXPECT_TRUE(DeviceId::IsValid(id));
        EXPECT_TRUE(world.SawLine("it is left as it is and this run uses an id of its own"));
        EXPECT_EQ(fs::status(file).type(), type);
        // The one entry allowed is the obstacle itself; a temporary or replacement file beside it
        // would make the count 2.
        size_t entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "data")) ++entries;
        EXPECT_EQ(entries, 1u) << "nothing is written beside it";
    }
}

TEST(DeviceIdCurrent, IsWhatTheAppSet) {
    DeviceId::SetCurrent("00112233445566778899aabbccddeeff");
    EXPECT_EQ(DeviceId::Current(), "00112233445566778899aabbccddeeff");
}

} // namespace
