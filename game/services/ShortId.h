#pragma once
// Short ids: four characters, letter letter digit letter, from alphabets without the characters that
// are easy to misread (I, O, 0, 1). They name sessions and players and seed the level.
#include <string>
#include <string_view>

class ShortId {
public:
    static constexpr std::string_view Letters = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    static constexpr std::string_view Digits = "23456789";
    static constexpr size_t Length = 4;
    static constexpr size_t DigitPosition = 2;

    // Reseeds the shared generator with the millisecond tick, then draws the four characters from
    // it; later draws of the game continue from that seed.
    static std::string Create();
    // What a typed character becomes in an id field: the upper-case letter, the digit, or '\0' when
    // it cannot appear in an id.
    static char FilterInput(char inputChar);
    static bool HasValidCharacters(std::string_view id);
    static bool IsValid(std::string_view id);

    static bool IsLetter(char c) { return Letters.find(c) != std::string_view::npos; }
    static bool IsDigit(char c) { return Digits.find(c) != std::string_view::npos; }
};
