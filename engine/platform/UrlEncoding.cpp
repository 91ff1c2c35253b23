/*
 * Converts text byte by byte, so a multi-byte UTF-8 character becomes several %XX groups and
 * decodes back to the same bytes. Both encoders share one loop and differ only in how they write a
 * space.
 */
#include "platform/UrlEncoding.h"

namespace engine {
namespace {
constexpr char kHex[] = "0123456789ABCDEF";

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

std::string Encode(std::string_view text, bool spaceAsPlus) {
    std::string out;
    // In the worst case each byte grows to three characters, so the loop does not reallocate.
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // Unsigned, so that the shift below gives 0 to 15 for bytes from 0x80 up; a negative char
        // would index outside kHex.
        const auto c = static_cast<unsigned char>(ch);
        if (Unreserved(c)) {
            out += ch;
        } else if (c == ' ' && spaceAsPlus) {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
} // namespace

std::string PercentEncode(std::string_view text) { return Encode(text, false); }
std::string FormEncode(std::string_view text) { return Encode(text, true); }

std::optional<std::string> PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // An escape cut off by the end of the text counts as a bad digit: "%4" has no second
        // digit, so the whole decode fails.
        const int hi = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
        const int lo = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) return std::nullopt;
        // For "%2F" this is 2 * 16 + 15 = 47, the slash. The result is not scanned again, so
        // "%2541" becomes "%41".
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

} // namespace engine
