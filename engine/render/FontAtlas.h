#pragma once
// A TrueType font baked once per process into a one-channel atlas of glyph distance fields, and the
// layout of text with it. The field (the distance to the outline, 0.5 on it) keeps edges sharp at
// any size the text is drawn at, far above or below the baked one. Covers printable ASCII and
// Latin-1; other characters (and malformed UTF-8) show as '?'.
//
// Text is laid out in a y-up space: a line is `size` units high and the block is placed by its pivot
// ((0, 0) puts the block's bottom-left corner at the origin, (0.5, 0.5) its centre). Lines are split
// at '\n' and aligned by the pivot's x as well (left, centred, right).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "math/Types.h"

namespace engine {

struct GlyphQuad {
    Vec2 min{0.0f}, max{0.0f};     // layout units, y up
    Vec2 uvMin{0.0f}, uvMax{0.0f}; // atlas coordinates at min and max (v = 0 is the first row)
};

class FontAtlas {
public:
    static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // How the field is stored: kEdge on the outline, changing by kEdge / kSpread for each atlas pixel
    // towards or away from it. The text shader smooths the edge with this slope.
    static constexpr int kSpread = 6;       // atlas pixels of field round each glyph's outline
    static constexpr uint8_t kEdge = 128;   // the field's value on the outline
    static constexpr float kFieldPerPixel = static_cast<float>(kEdge) / kSpread / 255.0f; // [0, 1] per atlas pixel

    // Reads and bakes the font; on failure logs one error naming the file and leaves the atlas
    // empty (text then draws nothing). bakePixels is the height of a line in the atlas, [8, 128].
    bool Load(const std::string& path, float bakePixels = 48.0f);
    bool Loaded() const { return !glyphs_.empty(); }

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Width * Height distance values, row 0 first: 128 on a glyph's outline, more inside, less
    // outside, falling to 0 a few baked pixels out.
    const std::vector<uint8_t>& Pixels() const { return pixels_; }

    // Size of the laid-out block for a line height of `size`.
    Vec2 Measure(std::string_view utf8, float size) const;

    // Calls emit(const GlyphQuad&) for each visible glyph of the laid-out block.
    template <typename Emit> void Layout(std::string_view utf8, float size, Vec2 pivot, Emit&& emit) const;

private:
    struct Glyph {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // offsets from the pen in baked pixels, y down
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        float advance = 0;
    };
    const Glyph& GlyphFor(uint32_t codepoint) const;
    float LineWidth(std::string_view line) const; // baked pixels
    int LineCount(std::string_view utf8) const;
    float LineAdvance() const { return bakePixels_ + lineGap_; }

    std::vector<uint8_t> pixels_;
    std::vector<Glyph> glyphs_; // kRanges, back to back
    int width_ = 0, height_ = 0;
    float bakePixels_ = 48.0f;
    float ascent_ = 0.0f;  // baked pixels above the baseline
    float lineGap_ = 0.0f; // baked pixels between lines
};

// Decodes one UTF-8 character at text[i] and moves i past it. Malformed input yields '?' and moves
// on by one byte, so decoding always ends.
uint32_t DecodeUtf8(std::string_view text, size_t& i);

template <typename Emit>
void FontAtlas::Layout(std::string_view utf8, float size, Vec2 pivot, Emit&& emit) const {
    if (!Loaded() || utf8.empty()) return;
    const float scale = size / bakePixels_;
    const Vec2 block = Measure(utf8, size);
    const float left = -pivot.x * block.x;
    float baseline = (1.0f - pivot.y) * block.y - ascent_ * scale;
    size_t lineStart = 0;
    while (lineStart <= utf8.size()) {
        size_t lineEnd = utf8.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = utf8.size();
        const std::string_view line = utf8.substr(lineStart, lineEnd - lineStart);
        float pen = left + pivot.x * (block.x - LineWidth(line) * scale);
        for (size_t i = 0; i < line.size();) {
            const Glyph& g = GlyphFor(DecodeUtf8(line, i));
            if (g.x1 > g.x0) {
                GlyphQuad q;
                q.min = Vec2(pen + g.x0 * scale, baseline - g.y1 * scale);
                q.max = Vec2(pen + g.x1 * scale, baseline - g.y0 * scale);
                q.uvMin = Vec2(g.u0, g.v1);
                q.uvMax = Vec2(g.u1, g.v0);
                emit(q);
            }
            pen += g.advance * scale;
        }
        baseline -= LineAdvance() * scale;
        lineStart = lineEnd + 1;
    }
}

} // namespace engine
