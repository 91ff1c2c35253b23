/*
 * Draws four-character ids from two fixed alphabets and tests text against those same alphabets:
 * one character at a time while typing, and position by position for a whole id.
 */
#include "services/ShortId.h"

#include <cctype>

#include "core/Time.h"
#include "math/Random.h"

namespace {
char Draw(engine::Random& random, std::string_view alphabet) {
    return alphabet[static_cast<size_t>(random.Range(0, static_cast<int32_t>(alphabet.size())))];
}
} // namespace

std::string ShortId::Create() {
    engine::Random& random = engine::Random::Shared();
    random.InitState(engine::Time::tickMilliseconds());
    std::string id(Length, ' ');
    for (size_t i = 0; i < Length; ++i)
        id[i] = Draw(random, i == DigitPosition ? Digits : Letters);
    return id;
}

// The letter is raised before the lookup, so 'b' gives 'B', while 'i' becomes 'I', is in neither
// alphabet and is refused like '0' and '1'.
char ShortId::FilterInput(char inputChar) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(inputChar)));
    if (IsLetter(upper)) return upper;
    if (IsDigit(inputChar)) return inputChar;
    return '\0';
}

// Looks at characters only, not at length or order: "2222" and an empty id pass here, while
// IsValid refuses both.
bool ShortId::HasValidCharacters(std::string_view id) {
    for (char c : id)
        if (!IsLetter(c) && !IsDigit(c)) return false;
    return true;
}

bool ShortId::IsValid(std::string_view id) {
    if (id.size() != Length) return false;
    for (size_t i = 0; i < Length; ++i) {
        const bool ok = i == DigitPosition ? IsDigit(id[i]) : IsLetter(id[i]);
        if (!ok) return false;
    }
    return true;
}
