#include "core/JsonText.h"

#include <fmt/format.h>

#include "core/TextFile.h"

namespace engine {
namespace {

using json = nlohmann::json;

struct TextPlace {
    size_t line = 1;
    size_t column = 1;
};

// Line and column (both from 1, the column in bytes) of byte `offset`.
TextPlace PlaceOf(std::string_view text, size_t offset) {
    TextPlace place;
    offset = std::min(offset, text.size());
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++place.line;
            place.column = 1;
        } else {
            ++place.column;
        }
    }
    return place;
}

// Byte offset of the bracket that first opens level maxDepth + 1, outside strings.
size_t FirstTooDeep(std::string_view text, size_t maxDepth) {
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return i;
        } else if (c == ']' || c == '}') {
            if (depth > 0) --depth;
        }
    }
    return text.size();
}

// nlohmann's messages read "[json.exception.parse_error.101] parse error at line 1, column 5:
// syntax error ...; last read: '...'". The place is given separately, so only the reason is kept,
// with every quoted token shortened.
std::string ReasonOf(const nlohmann::json::exception& e) {
    std::string text = e.what();
    if (text.rfind("[json.exception", 0) == 0)
        if (const size_t close = text.find("] "); close != std::string::npos) text = text.substr(close + 2);
    if (text.rfind("parse error", 0) == 0)
        if (const size_t colon = text.find(": "); colon != std::string::npos) text = text.substr(colon + 2);
    // nlohmann quotes one token, from the first quote to the last.
    const size_t open = text.find('\'');
    const size_t close = text.rfind('\'');
    if (open == std::string::npos || close == open) return text;
    return text.substr(0, open + 1) + ShortQuote(std::string_view(text).substr(open + 1, close - open - 1)) +
           text.substr(close);
}

// Builds the document as nlohmann's own DOM parser does, counting the nesting on the way and
// remembering where and why parsing stopped.
class GuardedSax {
public:
    GuardedSax(json& result, size_t maxDepth) : dom_(result, false), maxDepth_(maxDepth) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& s) { return dom_.number_float(v, s); }
    bool string(json::string_t& v) { return dom_.string(v); }
    bool binary(json::binary_t& v) { return dom_.binary(v); }
    bool start_object(std::size_t n) { return Deeper() && dom_.start_object(n); }
    bool key(json::string_t& v) { return dom_.key(v); }
    bool end_object() {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t n) { return Deeper() && dom_.start_array(n); }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        // The position is just past the character read last: a syntax error points at it, a number
        // too large at the number's start.
        const bool wholeToken = dynamic_cast<const nlohmann::detail::out_of_range*>(&e) != nullptr;
        const size_t back = wholeToken ? token.size() : 1;
        errorAt_ = position > back ? position - back : 0;
        reason_ = ReasonOf(e);
        return false;
    }

    bool tooDeep() const { return tooDeep_; }
    size_t errorAt() const { return errorAt_; }
    const std::string& reason() const { return reason_; }

private:
    bool Deeper() {
        if (++depth_ <= maxDepth_) return true;
        tooDeep_ = true;
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<json> dom_;
    size_t maxDepth_;
    size_t depth_ = 0;
    bool tooDeep_ = false;
    size_t errorAt_ = 0;
    std::string reason_;
};

} // namespace

std::string ShortQuote(std::string_view text, size_t max) {
    std::string out;
    const bool cut = text.size() > max;
    const size_t keep = cut ? (max > 3 ? max - 3 : max) : text.size();
    out.reserve(keep + 3);
    for (size_t i = 0; i < keep; ++i)
        out += static_cast<unsigned char>(text[i]) < 0x20 ? '?' : text[i];
    if (cut) out += "...";
    return out;
}

bool ParseJsonText(std::string_view text, json& out, std::string& why, size_t maxDepth) {
    json result;
    GuardedSax sax(result, maxDepth);
    bool ok = false;
    try {
        ok = json::sax_parse(text.begin(), text.end(), &sax);
    } catch (const json::exception& e) {
        // The DOM builder does not throw with exceptions off; this keeps any other path as safe.
        why = "malformed JSON: " + ReasonOf(e);
        return false;
    }
    if (!ok) {
        if (sax.tooDeep()) {
            const TextPlace at = PlaceOf(text, FirstTooDeep(text, maxDepth));
            why = fmt::format("malformed JSON at line {} column {}: nested deeper than {} levels", at.line, at.column,
                              maxDepth);
        } else {
            const TextPlace at = PlaceOf(text, sax.errorAt());
            why = fmt::format("malformed JSON at line {} column {}: {}", at.line, at.column,
                              sax.reason().empty() ? "cannot be parsed" : sax.reason());
        }
        return false;
    }
    out = std::move(result);
    return true;
}

bool ReadJsonFile(const std::filesystem::path& path, json& out, std::string& why, size_t maxDepth) {
    const std::optional<std::string> text = ReadTextFile(path, &why);
    if (!text) return false;
    return ParseJsonText(*text, out, why, maxDepth);
}

} // namespace engine
