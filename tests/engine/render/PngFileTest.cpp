// A picture is written whole or not at all: whatever step of the write fails, the picture already
// there stays as it was, nothing is left beside it, and the failure is an error.
#include <gtest/gtest.h>

#include "engine/store/FaultyFileSystem.h"
#include "render/RgbaImage.h"
#include "support/HeadlessWorld.h"

namespace {

using store_test::Step;

class PngFile : public store_test::TempDir {};

TEST_F(PngFile, AFailedWriteKeepsTheOldPictureAndSaysSo) {
    engine::RgbaImage image;
    image.Resize(4, 3);
    const struct {
        Step step;
        int error;
    } faults[] = {{Step::Create, EACCES}, {Step::Write, ENOSPC}, {Step::Flush, EIO}, {Step::Rename, EXDEV}};
    for (const auto& f : faults) {
        SCOPED_TRACE(static_cast<int>(f.step));
        Put(dir / "shot.png", "the old picture");
        testing_support::HeadlessWorld world;
        world.ExpectError("cannot save");
        store_test::FaultyFileSystem faulty;
        faulty.failAt = f.step;
        faulty.error = f.error;
        EXPECT_FALSE(image.WritePng(dir / "shot.png"));
        EXPECT_EQ(Read(dir / "shot.png"), "the old picture");
        EXPECT_EQ(Names(), std::vector<std::string>{"shot.png"});
    }
    EXPECT_TRUE(image.WritePng(dir / "shot.png"));
    EXPECT_EQ(Read(dir / "shot.png").substr(1, 3), "PNG");
}

} // namespace
