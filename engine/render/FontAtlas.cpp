/*
 * Turns a TrueType file into a packed one-channel atlas and measures text against the resulting
 * glyph table. Load rasterises the characters of kRanges in order, packs them, copies them into
 * the atlas and records offsets, texture coordinates and advances. GlyphFor relies on that same
 * order to turn a character into an index. Measure and the header's Layout split lines the same
 * way, so the measured block fits what is laid out.
 */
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

// The lead byte gives the number of following bytes and the top bits, and each following byte adds
// six more. The bytes C3 A9 give 0x03, then (0x03 << 6) | 0x29 = 0xE9.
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
    // i + extra is the index of the sequence's last byte, so a sequence cut off by the end of the
    // text is caught before it is read.
    if (i + static_cast<size_t>(extra) >= text.size()) {
        ++i;
        return kFallback;
    }
    for (int k = 1; k <= extra; ++k) {
        const uint8_t b = byte(i + static_cast<size_t>(k));
        // Just the lead byte is skipped here, so the byte that broke the sequence gets decoded
        // afresh as a possible lead.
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
    // Clamped before the cache is searched, so requests for 200 and 128 pixels share one entry.
    bakePixels_ = std::clamp(bakePixels, 8.0f, 128.0f);

    // Every renderer of the process draws with the same font: bake it once.
    struct Baked {
        std::string path;
        float pixels = 0.0f;
        FontAtlas atlas;
    };
    static std::vector<Baked> baked;
    for (const Baked& b : baked)
        if (b.path == path && b.pixels == bakePixels_) {
            *this = b.atlas;
            return true;
        }

    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Log::ErrorF("font '{}' cannot be read; text will not be drawn (install fonts-dejavu-core or point "
                    "BREACHLINE_FONT at another TrueType file)",
                    path);
        return false;
    }
    const std::vector<uint8_t> data{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    stbtt_fontinfo info;
    // The length test comes first because the calls after it read the file's header from the
    // buffer.
    if (data.size() < 12 || stbtt_GetFontOffsetForIndex(data.data(), 0) < 0 ||
        !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        Log::ErrorF("font '{}' is not a TrueType font; text will not be drawn", path);
        return false;
    }
    // Converts font units to atlas pixels such that ascent minus descent is bakePixels_ high.
    const float scale = stbtt_ScaleForPixelHeight(&info, bakePixels_);

    // Each glyph as a distance field: kEdge on the outline, rising inwards and falling outwards by
    // kEdge / kSpread a pixel, so any size samples a sharp edge from it.
    struct Field {
        std::vector<uint8_t> pixels;
        int width = 0, height = 0, xoff = 0, yoff = 0;
        float advance = 0.0f;
    };
    std::vector<Field> fields;
    for (const CodeRange& r : kRanges)
        for (uint32_t cp = r.first; cp < r.first + r.count; ++cp) {
            Field f;
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&info, static_cast<int>(cp), &advance, &bearing);
            f.advance = static_cast<float>(advance) * scale;
            if (uint8_t* sdf = stbtt_GetCodepointSDF(&info, scale, static_cast<int>(cp), kSpread, kEdge,
                                                     static_cast<float>(kEdge) / kSpread, &f.width, &f.height,
                                                     &f.xoff, &f.yoff)) {
                f.pixels.assign(sdf, sdf + static_cast<size_t>(f.width) * static_cast<size_t>(f.height));
                stbtt_FreeSDF(sdf, nullptr);
            } else {
                f.width = f.height = 0; // nothing to draw (a space)
            }
            fields.push_back(std::move(f));
        }

    // Packed with a pixel between neighbours so that filtering never reads the next glyph.
    std::vector<stbrp_rect> rects(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        rects[i] = {};
        rects[i].id = static_cast<int>(i);
        // The extra column and row are the gap. Empty glyphs ask for no space but keep their place
        // in the list, so index i means the same glyph in fields, rects and glyphs_.
        rects[i].w = fields[i].width > 0 ? fields[i].width + 1 : 0;
        rects[i].h = fields[i].height > 0 ? fields[i].height + 1 : 0;
    }
    std::vector<stbrp_node> nodes(kAtlasSize);
    stbrp_context pack;
    stbrp_init_target(&pack, kAtlasSize, kAtlasSize, nodes.data(), static_cast<int>(nodes.size()));
    if (!stbrp_pack_rects(&pack, rects.data(), static_cast<int>(rects.size()))) {
        Log::ErrorF("font '{}': glyphs at {} pixels do not fit a {}x{} atlas", path, bakePixels_, kAtlasSize,
                    kAtlasSize);
        return false;
    }

    std::vector<uint8_t> pixels(static_cast<size_t>(kAtlasSize) * kAtlasSize);
    // Filled once packing has succeeded: an earlier failure leaves glyphs_ empty, which is what
    // Loaded() tests.
    glyphs_.resize(fields.size());
    constexpr float size = kAtlasSize;
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        Glyph& g = glyphs_[i];
        g.advance = f.advance;
        // A glyph without pixels keeps its advance and zero corners, so Layout moves the pen past
        // it and emits no quad.
        if (f.width <= 0 || f.height <= 0) continue;
        const int x = rects[i].x, y = rects[i].y;
        for (int row = 0; row < f.height; ++row)
            std::copy_n(f.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(f.width), f.width,
                        pixels.data() + static_cast<size_t>(y + row) * kAtlasSize + static_cast<size_t>(x));
        g.x0 = static_cast<float>(f.xoff);
        g.y0 = static_cast<float>(f.yoff);
        g.x1 = static_cast<float>(f.xoff + f.width);
        g.y1 = static_cast<float>(f.yoff + f.height);
        g.u0 = static_cast<float>(x) / size;
        g.v0 = static_cast<float>(y) / size;
        g.u1 = static_cast<float>(x + f.width) / size;
        g.v1 = static_cast<float>(y + f.height) / size;
    }

    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    ascent_ = static_cast<float>(ascent) * scale;
    lineGap_ = static_cast<float>(lineGap) * scale;
    pixels_ = std::move(pixels);
    width_ = height_ = kAtlasSize;
    // Stored last, when the members are complete, because a later Load copies this entry whole.
    baked.push_back({path, bakePixels_, *this});
    return true;
}

// Needs a loaded font. Code 233 lies past the first range, so offset becomes 95 and the index is
// 95 + 233 - 160 = 168. Characters outside the ranges get the glyph of '?', index 63 - 32 = 31.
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
    // The <= lets a trailing newline count as an empty last line, in step with LineCount: "a\n"
    // has two lines.
    while (start <= utf8.size()) {
        size_t end = utf8.find('\n', start);
        if (end == std::string_view::npos) end = utf8.size();
        widest = std::max(widest, LineWidth(utf8.substr(start, end - start)));
        start = end + 1;
    }
    // The line gap falls between lines and not after the last. At 48 baked pixels with a gap of 2,
    // three lines take 48 + 2 * 50 = 148, then scale to the asked size.
    const float height = bakePixels_ + static_cast<float>(LineCount(utf8) - 1) * LineAdvance();
    return Vec2(widest, height) * scale;
}

} // namespace engine
