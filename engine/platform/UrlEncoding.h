#pragma once
// Percent-encoding of text placed into a link. Everything outside the unreserved characters
// (letters, digits, "-", ".", "_", "~") is written as %XX of its UTF-8 bytes, so no value can add a
// parameter, start a fragment or change the address it is put into.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// RFC 3986: a space is %20, "+" is %2B.
std::string PercentEncode(std::string_view text);

// The web-form flavour: like PercentEncode, but a space becomes "+".
std::string FormEncode(std::string_view text);

// Back to the text; nothing when a "%" is not followed by two hex digits. "+" stays "+".
std::optional<std::string> PercentDecode(std::string_view text);

} // namespace engine
