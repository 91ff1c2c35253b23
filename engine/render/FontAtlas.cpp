#include "render/FontAtlas.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/Log.h"

#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace engine {
namespace {
struct CodeRange {
    uint32_t first, count;
};
// Printable ASCII, the Latin-1 supplement, and the arrows (before -> after on the perk cards).
constexpr CodeRange kRanges[] = {{32, 95}, {160, 96}, {0x2190, 4}};
constexpr size_t kRangeCount = std::size(kRanges);
constexpr size_t kGlyphCount = [] {
    size_t n = 0;
    for (const CodeRange& r : kRanges) n += r.count;
    return n;
}();
constexpr int kAtlasSize = 1024; // pixels, square
constexpr uint32_t kFallback = '?';
} // namespace

uint32_t DecodeUtf8(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(i);
    int extra = 0;
    uint32_t cp = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        ++i;
        return kFallback;
    }
    if (i + static_cast<size_t>(extra) >= text.size()) {
        ++i;
        return kFallback;
    }
    for (int k = 1; k <= extra; ++k) {
        const uint8_t b = byte(i + static_cast<size_t>(k));
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kFallback;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

bool FontAtlas::Load(const std::string& path, float bakePixels) {
    pixels_.clear();
    glyphs_.clear();
    width_ = height_ = 0;
    bakePixels_ = std::clamp(bakePixels, 8.0f, 128.0f);

    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Log::ErrorF("font '{}' cannot be read; text will not be drawn (install fonts-dejavu-core or point "
                    "BREACHLINE_FONT at another TrueType file)",
                    path);
        return false;
    }
    const std::vector<uint8_t> data{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    stbtt_fontinfo info;
    if (data.size() < 12 || stbtt_GetFontOffsetForIndex(data.data(), 0) < 0 ||
        !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        Log::ErrorF("font '{}' is not a TrueType font; text will not be drawn", path);
        return false;
    }

    std::vector<uint8_t> pixels(static_cast<size_t>(kAtlasSize) * kAtlasSize);
    std::vector<stbtt_packedchar> packed(kGlyphCount);
    stbtt_pack_range ranges[kRangeCount];
    size_t offset = 0;
    for (size_t r = 0; r < kRangeCount; ++r) {
        ranges[r] = {};
        ranges[r].font_size = bakePixels_;
        ranges[r].first_unicode_codepoint_in_range = static_cast<int>(kRanges[r].first);
        ranges[r].num_chars = static_cast<int>(kRanges[r].count);
        ranges[r].chardata_for_range = packed.data() + offset;
        offset += kRanges[r].count;
    }
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, pixels.data(), kAtlasSize, kAtlasSize, 0, 1, nullptr)) {
        Log::ErrorF("font '{}': cannot start packing glyphs", path);
        return false;
    }
    const int ok = stbtt_PackFontRanges(&pack, data.data(), 0, ranges, static_cast<int>(kRangeCount));
    stbtt_PackEnd(&pack);
    if (!ok) {
        Log::ErrorF("font '{}': glyphs at {} pixels do not fit a {}x{} atlas", path, bakePixels_, kAtlasSize,
                    kAtlasSize);
        return false;
    }

    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    const float scale = stbtt_ScaleForPixelHeight(&info, bakePixels_);
    ascent_ = static_cast<float>(ascent) * scale;
    lineGap_ = static_cast<float>(lineGap) * scale;

    glyphs_.resize(packed.size());
    for (size_t i = 0; i < packed.size(); ++i) {
        float x = 0.0f, y = 0.0f;
        stbtt_aligned_quad q;
        stbtt_GetPackedQuad(packed.data(), kAtlasSize, kAtlasSize, static_cast<int>(i), &x, &y, &q, 0);
        glyphs_[i] = Glyph{q.x0, q.y0, q.x1, q.y1, q.s0, q.t0, q.s1, q.t1, packed[i].xadvance};
    }
    pixels_ = std::move(pixels);
    width_ = height_ = kAtlasSize;
    return true;
}

const FontAtlas::Glyph& FontAtlas::GlyphFor(uint32_t codepoint) const {
    size_t offset = 0;
    for (const CodeRange& r : kRanges) {
        if (codepoint >= r.first && codepoint < r.first + r.count) return glyphs_[offset + codepoint - r.first];
        offset += r.count;
    }
    return glyphs_[kFallback - kRanges[0].first];
}

float FontAtlas::LineWidth(std::string_view line) const {
    float width = 0.0f;
    for (size_t i = 0; i < line.size();) width += GlyphFor(DecodeUtf8(line, i)).advance;
    return width;
}

int FontAtlas::LineCount(std::string_view utf8) const {
    return 1 + static_cast<int>(std::count(utf8.begin(), utf8.end(), '\n'));
}

Vec2 FontAtlas::Measure(std::string_view utf8, float size) const {
    if (!Loaded() || utf8.empty()) return Vec2(0.0f);
    const float scale = size / bakePixels_;
    float widest = 0.0f;
    size_t start = 0;
    while (start <= utf8.size()) {
        size_t end = utf8.find('\n', start);
        if (end == std::string_view::npos) end = utf8.size();
        widest = std::max(widest, LineWidth(utf8.substr(start, end - start)));
        start = end + 1;
    }
    const float height = bakePixels_ + static_cast<float>(LineCount(utf8) - 1) * LineAdvance();
    return Vec2(widest, height) * scale;
}

} // namespace engine
