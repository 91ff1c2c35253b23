#include <gtest/gtest.h>

#include "render/FontAtlas.h"

namespace {

// Every baked range is reachable: the arrows come after ASCII and Latin-1, and a character outside
// them all reads as '?' rather than as some other glyph.
TEST(FontAtlas, ArrowsAndLatinOneAreBakedAndOthersFallBack) {
    engine::FontAtlas font;
    ASSERT_TRUE(font.Load(engine::FontAtlas::kDefaultPath));
    const float arrow = font.Measure("\u2192", 48.0f).x;
    EXPECT_GT(arrow, 0.0f);
    EXPECT_GT(font.Measure("\u00b0", 48.0f).x, 0.0f);
    EXPECT_NE(arrow, font.Measure("?", 48.0f).x);
    EXPECT_EQ(font.Measure("\u4e00", 48.0f).x, font.Measure("?", 48.0f).x);
}

} // namespace
