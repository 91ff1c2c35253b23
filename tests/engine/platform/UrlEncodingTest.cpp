/*
 * Checks percent and form encoding against known pairs, and that percent decoding restores the
 * text or refuses a broken escape.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/UrlEncoding.h"

namespace {

TEST(UrlEncoding, EncodesEverythingButUnreservedAndRoundTrips) {
    struct Case {
        std::string text, percent, form;
    };
    const Case cases[] = {
        {"plain-text_1.2~", "plain-text_1.2~", "plain-text_1.2~"},
        {"a b", "a%20b", "a+b"},
        {"1+1", "1%2B1", "1%2B1"},
        {"a&subject=x?y#z", "a%26subject%3Dx%3Fy%23z", "a%26subject%3Dx%3Fy%23z"},
        {"line\r\nnext", "line%0D%0Anext", "line%0D%0Anext"},
        {"caf\xc3\xa9", "caf%C3%A9", "caf%C3%A9"},
        {"100%", "100%25", "100%25"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // In these cases the two encodings differ just for a space. A literal plus is escaped in
        // both, so a form reader cannot take it for a space.
        EXPECT_EQ(engine::PercentEncode(c.text), c.percent) << c.text;
        EXPECT_EQ(engine::FormEncode(c.text), c.form) << c.text;
        EXPECT_EQ(engine::PercentDecode(c.percent), c.text) << c.percent;
    }
}

TEST(UrlEncoding, BrokenEscapesDoNotDecode) {
    for (const char* bad : {"%", "%2", "%G0", "abc%0"}) EXPECT_FALSE(engine::PercentDecode(bad).has_value()) << bad;
    // A plus stays a plus, so form-encoded spaces do not come back through this decoder.
    EXPECT_EQ(engine::PercentDecode("a+b"), "a+b");
}

} // namespace
