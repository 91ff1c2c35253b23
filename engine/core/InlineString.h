#pragma once
// A short string kept inside the object: copying one never touches the heap, which suits values
// passed around every frame (a player record in remote-call arguments). Longer text is cut at the
// capacity, on a character boundary of UTF-8.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace engine {

template <size_t Capacity> class InlineString {
public:
    InlineString() = default;
    InlineString(std::string_view text) { Assign(text); } // NOLINT: converts like a string does
    InlineString(const char* text) : InlineString(std::string_view(text)) {}
    InlineString(const std::string& text) : InlineString(std::string_view(text)) {}
    InlineString& operator=(std::string_view text) {
        Assign(text);
        return *this;
    }
    InlineString& operator=(const char* text) { return *this = std::string_view(text); }
    InlineString& operator=(const std::string& text) { return *this = std::string_view(text); }

    std::string_view view() const { return {chars_, size_}; }
    operator std::string_view() const { return view(); } // NOLINT
    std::string str() const { return std::string(view()); }
    const char* c_str() const { return chars_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    static constexpr size_t capacity() { return Capacity; }

    friend bool operator==(const InlineString& a, const InlineString& b) { return a.view() == b.view(); }
    friend bool operator==(const InlineString& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const InlineString& a, const char* b) { return a.view() == std::string_view(b); }
    friend std::ostream& operator<<(std::ostream& out, const InlineString& s) { return out << s.view(); }

private:
    void Assign(std::string_view text) {
        size_t n = std::min(text.size(), Capacity);
        // Never end inside a multi-byte character.
        if (n < text.size())
            while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
        std::memcpy(chars_, text.data(), n);
        chars_[n] = '\0';
        size_ = n;
    }

    char chars_[Capacity + 1] = {};
    size_t size_ = 0;
};

} // namespace engine
