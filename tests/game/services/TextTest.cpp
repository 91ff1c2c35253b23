/*
 * Table tests for the Util helpers that format times, add ordinal suffixes and measure a signed
 * angle about a normal.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "services/Util.h"

using engine::Vec3;

namespace {

TEST(Text, TimeToString) {
    struct Case {
        float time;
        bool includeHour;
        const char* text;
    };
    // 3725 is 1 * 3600 + 2 * 60 + 5, hence 1:02:05. Fractions are cut, not rounded, and without
    // the hour the minutes run past 59. Zero, negative and NaN times give the short 0:00, even
    // when the hour is asked for.
    for (Case c : {
             Case{3725, true, "1:02:05"},
             Case{65, false, "1:05"},
             Case{65.99f, false, "1:05"},
             Case{59.9f, true, "0:00:59"},
             Case{3600, false, "60:00"},
             Case{86399, true, "23:59:59"},
             Case{90000, true, "25:00:00"},
             Case{0, true, "0:00"},
             Case{0, false, "0:00"},
             Case{-12, true, "0:00"},
             Case{std::nanf(""), false, "0:00"},
             Case{0.5f, false, "0:00"},
         }) {
        EXPECT_EQ(Util::TimeToString(c.time, c.includeHour), c.text) << c.time << " " << c.includeHour;
    }
}

TEST(Text, OrdinalSuffix) {
    struct Case {
        int number;
        const char* text;
    };
    // 11 to 13 take "th" in each hundred tried, while 21 and 101 follow their last digit. The
    // negative rows take "th" as well.
    for (Case c :
         {Case{1, "1st"}, Case{2, "2nd"}, Case{3, "3rd"}, Case{4, "4th"}, Case{0, "0th"}, Case{11, "11th"},
          Case{12, "12th"}, Case{13, "13th"}, Case{21, "21st"}, Case{22, "22nd"}, Case{101, "101st"},
          Case{111, "111th"}, Case{113, "113th"}, Case{-1, "-1th"}, Case{-22, "-22th"}}) {
        EXPECT_EQ(Util::OrdinalSuffix(c.number), c.text);
    }
}

TEST(Text, AngleSignedFollowsTheNormal) {
    const Vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    struct Case {
        Vec3 v0, v1, n;
        float degrees;
    };
    // Swapping the vectors or negating the normal flips the sign; length has no effect, as x
    // against 3x shows.
    for (Case c : {Case{z, x, y, 90}, Case{x, z, y, -90}, Case{x, z, -y, 90}, Case{x, x * 3.0f, y, 0},
                   Case{x, -x, y, 180}, Case{x, Vec3(1, 0, 1), y, -45}}) {
        EXPECT_NEAR(Util::AngleSigned(c.v0, c.v1, c.n), c.degrees, 1e-3f);
    }
}

} // namespace
