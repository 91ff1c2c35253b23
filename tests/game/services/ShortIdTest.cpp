/*
 * Checks the four-character ids: which texts are valid, how typed characters are filtered, and how
 * new ids are made. Creation seeds the shared random generator from the millisecond tick, so those
 * tests run the world in deterministic mode and step it to get a new tick.
 */
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "core/Time.h"
#include "math/Random.h"
#include "services/Util.h"
#include "support/HeadlessWorld.h"

namespace {

// The two checks are separate: the character check ignores length and order, so an empty text
// passes it but is not a valid id.
TEST(ShortId, ValidityFollowsLetterLetterDigitLetter) {
    struct Case {
        const char* id;
        bool valid, validCharacters;
    };
    for (Case c : {
             Case{"AB2C", true, true},
             Case{"ZZ9Z", true, true},
             Case{"ab2c", false, false}, // lower case
             Case{"A22C", false, true},  // digit in the wrong place
             Case{"AB2", false, true},
             Case{"AB2CD", false, true},
             Case{"", false, true},
             Case{"AB1C", false, false}, // 0 and 1 are not in the alphabet
             Case{"AB0C", false, false},
             Case{"AI2C", false, false}, // nor I and O
             Case{"AO2C", false, false},
             Case{"AB-C", false, false},
             Case{"2345", false, true},
         }) {
        EXPECT_EQ(Util::IsValidShortId(c.id), c.valid) << c.id;
        EXPECT_EQ(Util::HasValidCharactersForShortId(c.id), c.validCharacters) << c.id;
    }
    // The length is given because a plain literal would end at the zero byte and test only "AB".
    EXPECT_FALSE(Util::IsValidShortId(std::string("AB\0C", 4)));
}

// A zero character means the input is dropped. The byte 0xE9 is negative where char is signed, so
// it covers input outside ASCII.
TEST(ShortId, InputFilterUpperCasesLettersAndDropsTheRest) {
    struct Case {
        char in, out;
    };
    for (Case c : {Case{'a', 'A'}, Case{'z', 'Z'}, Case{'K', 'K'}, Case{'7', '7'}, Case{'2', '2'},
                   Case{'i', '\0'}, Case{'O', '\0'}, Case{'1', '\0'}, Case{'0', '\0'}, Case{' ', '\0'},
                   Case{'\0', '\0'}, Case{static_cast<char>(0xE9), '\0'}}) {
        EXPECT_EQ(Util::FilterShortIdInput(c.in), c.out) << static_cast<int>(c.in);
    }
}

TEST(ShortId, CreatedIdsAreValidAndCoverTheAlphabets) {
    const std::regex format("[A-HJ-NP-Z]{2}[2-9][A-HJ-NP-Z]");
    testing_support::HeadlessWorld world(0.001f);
    world.runtime().SetDeterministic(true); // the millisecond tick then follows game time
    std::string seen;
    for (int i = 0; i < 300; ++i) {
        const std::string id = Util::CreateShortId();
        ASSERT_TRUE(std::regex_match(id, format)) << id;
        seen += id;
        // Without the step, ids made in the same tick would be identical and the alphabets would
        // not be covered.
        world.Step(); // a new tick, so a new seed
    }
    for (char c : std::string_view("ABCDEFGHJKLMNPQRSTUVWXYZ23456789"))
        EXPECT_NE(seen.find(c), std::string::npos) << c;
}

// The reseeding affects everything that draws from the shared generator, so this fixes both the
// seed and the number of draws.
TEST(ShortId, CreatingReseedsTheSharedGeneratorWithTheTick) {
    testing_support::HeadlessWorld world(0.25f);
    world.runtime().SetDeterministic(true);
    world.Step(3);
    const int32_t tick = engine::Time::tickMilliseconds();
    const std::string id = Util::CreateShortId();
    // Read before the next CreateShortId, which would seed the generator again.
    const uint32_t after = engine::Random::Shared().NextUInt();
    EXPECT_EQ(Util::CreateShortId(), id) << "same tick, same id";

    // Repeats the work on a separate generator: same seed, one draw for each of the four
    // characters. The next number must then match.
    engine::Random expected(tick);
    for (int i = 0; i < 4; ++i)
        expected.Range(0, 8);
    EXPECT_EQ(after, expected.NextUInt());
}

} // namespace
