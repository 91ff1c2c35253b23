/*
 * Builds the error text of a decode from the path of keys and indices; once an error is set, later
 * ones are dropped.
 */
#include "content/DecodeContext.h"

#include <fmt/format.h>

namespace engine {

bool DecodeContext::Fail(std::string_view reason) {
    if (error_.empty()) error_ = fmt::format("{}: {}: {}", file_, Pointer().empty() ? "/" : Pointer(), reason);
    return false;
}

bool DecodeContext::FailAt(const std::string& pointer, std::string_view reason) {
    if (error_.empty()) error_ = fmt::format("{}: {}: {}", file_, pointer.empty() ? "/" : pointer, reason);
    return false;
}

// Escapes each token as JSON pointers require: the tokens "a/b" and "2" become "/a~1b/2".
std::string DecodeContext::Pointer() const {
    std::string pointer;
    for (const std::string& token : path_) {
        pointer += '/';
        for (char c : token) {
            if (c == '~') pointer += "~0";
            else if (c == '/') pointer += "~1";
            else pointer += c;
        }
    }
    return pointer;
}

} // namespace engine
