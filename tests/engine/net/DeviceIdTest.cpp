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
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("bl-device-id-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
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
    const std::string first = DeviceId::LoadOrCreate(dir / "data");
    EXPECT_TRUE(DeviceId::IsValid(first)) << first;
    EXPECT_EQ(FileText(), first + "\n");
    EXPECT_EQ(DeviceId::LoadOrCreate(dir / "data"), first);
    EXPECT_TRUE(world.logLines().empty());
    EXPECT_NE(DeviceId::Generate(), DeviceId::Generate());
}

TEST_F(DeviceIdFile, ABadFileIsReplacedWithAWarning) {
    const std::string longHex(64, 'a');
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
    std::ofstream(dir / "data") << "a file where the directory should be";
    const std::string id = DeviceId::LoadOrCreate(dir / "data");
    EXPECT_TRUE(DeviceId::IsValid(id));
    EXPECT_TRUE(world.SawLine("lasts only for this run"));
}

TEST(DeviceIdCurrent, IsWhatTheAppSet) {
    DeviceId::SetCurrent("00112233445566778899aabbccddeeff");
    EXPECT_EQ(DeviceId::Current(), "00112233445566778899aabbccddeeff");
}

} // namespace
