/*
 * Keeps a list of named sprites with their painters and turns them into one texture on demand. Add
 * only stores the sprite and marks the atlas dirty; the next revision or Image call, or a Get with
 * a valid index, runs Build, which repaints every cell and raises the revision. An index stays
 * with its name, because sprites are replaced in place and never removed. A pointer from Get must
 * not be kept across an Add, which can move the list.
 */
#include "ui/UiAtlas.h"

#include <algorithm>
#include <cmath>

namespace engine {

UiAtlas& UiAtlas::Shared() {
    static UiAtlas atlas;
    return atlas;
}

UiAtlas::UiAtlas() {
    Add("Disc", [](IconCanvas& c) { c.Circle(Vec2(0.5f), 0.46f); });
    Add("Ring", [](IconCanvas& c) { c.Ring(Vec2(0.5f), 0.42f, 0.07f); });
    // Rounded panels, drawn sliced so that their corners keep their size on any rect.
    Add("Panel", [](IconCanvas& c) { c.RoundRect(Vec2(0.02f), Vec2(0.98f), 0.22f); }, 0.3f);
    Add("PanelOutline", [](IconCanvas& c) {
        c.RoundRect(Vec2(0.02f), Vec2(0.98f), 0.22f);
        c.SetMode(IconCanvas::Mode::Cut);
        // The corners share a centre with the outer ones, 0.07 + 0.17 = 0.02 + 0.22 = 0.24, so the
        // outline is 0.05 wide all round.
        c.RoundRect(Vec2(0.07f), Vec2(0.93f), 0.17f);
    }, 0.3f);
}

void UiAtlas::Add(std::string_view name, Painter painter, float border) {
    const int existing = Find(name);
    // Kept below 0.5 so that the middle slice has some width: 0.49 leaves 0.02 of the cell.
    Sprite s{std::string(name), std::move(painter), {}, std::clamp(border, 0.0f, 0.49f)};
    if (existing >= 0) sprites_[static_cast<size_t>(existing)] = std::move(s);
    else sprites_.push_back(std::move(s));
    dirty_ = true;
}

int UiAtlas::Find(std::string_view name) const {
    for (size_t i = 0; i < sprites_.size(); ++i)
        if (sprites_[i].name == name) return static_cast<int>(i);
    return -1;
}

const UiAtlas::Sprite* UiAtlas::Get(int index) {
    if (index < 0 || static_cast<size_t>(index) >= sprites_.size()) return nullptr;
    if (dirty_) Build();
    return &sprites_[static_cast<size_t>(index)];
}

const RgbaImage& UiAtlas::Image() {
    if (dirty_) Build();
    return image_;
}

uint32_t UiAtlas::revision() {
    if (dirty_) Build();
    return revision_;
}

void UiAtlas::Build() {
    dirty_ = false;
    ++revision_;
    // Rounded up: 10 sprites fit in one row, 11 need two. An empty list still gets one row.
    const int rows = std::max(1, static_cast<int>((sprites_.size() + kColumns - 1) / kColumns));
    const int width = kColumns * kCellPixels;
    const int height = rows * kCellPixels;
    image_.Resize(width, height);
    std::fill(image_.Data(), image_.Data() + static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    for (size_t i = 0; i < sprites_.size(); ++i) {
        Sprite& s = sprites_[i];
        const int cx = static_cast<int>(i % kColumns) * kCellPixels;
        const int cy = static_cast<int>(i / kColumns) * kCellPixels;
        IconCanvas canvas(kCellPixels);
        // Without a painter the cell stays clear.
        if (s.painter) s.painter(canvas);
        for (int y = 0; y < kCellPixels; ++y)
            for (int x = 0; x < kCellPixels; ++x) {
                uint8_t* p = image_.Data() + (static_cast<size_t>(cy + y) * static_cast<size_t>(width) +
                                              static_cast<size_t>(cx + x)) * 4;
                const auto a = static_cast<uint8_t>(std::lround(std::clamp(canvas.At(x, y), 0.0f, 1.0f) * 255.0f));
                // White even where alpha is 0, so filtering between texels changes only the alpha.
                p[0] = p[1] = p[2] = 255;
                p[3] = a;
            }
        // Half a texel in from the cell's edge, so filtering never reads the neighbour.
        const float w = static_cast<float>(width), h = static_cast<float>(height);
        // The first cell of a 960 texel wide atlas gets u from 0.5 / 960 to 95.5 / 960.
        s.uv = Vec4((static_cast<float>(cx) + 0.5f) / w, (static_cast<float>(cy) + 0.5f) / h,
                    (static_cast<float>(cx + kCellPixels) - 0.5f) / w, (static_cast<float>(cy + kCellPixels) - 0.5f) / h);
        s.pieces = s.border > 0.0f ? ShowingPieces(canvas, s.border) : std::array<Vec4, 9>{};
    }
}

std::array<Vec4, 9> UiAtlas::ShowingPieces(const IconCanvas& canvas, float border) {
    // Along each axis the sprite's span runs from the first texel's centre (0) to the last one's
    // (1); a texel k reaches samples within one texel of its centre, (k - 1) / (n - 1) to
    // (k + 1) / (n - 1) of the span, and nothing further under linear filtering.
    const int n = kCellPixels;
    const float step = 1.0f / static_cast<float>(n - 1);
    const float cuts[4] = {0.0f, border, 1.0f - border, 1.0f};
    std::array<Vec4, 9> pieces;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // Starts inverted, so a piece that no texel reaches ends with lo above hi.
            Vec2 lo(1e9f), hi(-1e9f);
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    // The same rounding as in Build, so a texel is skipped exactly when its stored
                    // alpha is 0.
                    if (std::lround(std::clamp(canvas.At(x, y), 0.0f, 1.0f) * 255.0f) == 0) continue;
                    // The reach is clipped to this piece. With border 0.3, column 29 reaches from
                    // 28 / 95 to 30 / 95, about 0.295 to 0.316, and so counts for both the left
                    // and the middle pieces.
                    const Vec2 reachLo(std::max(cuts[i], static_cast<float>(x - 1) * step),
                                       std::max(cuts[j], static_cast<float>(y - 1) * step));
                    const Vec2 reachHi(std::min(cuts[i + 1], static_cast<float>(x + 1) * step),
                                       std::min(cuts[j + 1], static_cast<float>(y + 1) * step));
                    if (reachLo.x > reachHi.x || reachLo.y > reachHi.y) continue;
                    lo = glm::min(lo, reachLo);
                    hi = glm::max(hi, reachHi);
                }
            Vec4& piece = pieces[static_cast<size_t>(3 * j + i)];
            const Vec2 origin(cuts[i], cuts[j]), size(cuts[i + 1] - cuts[i], cuts[j + 1] - cuts[j]);
            if (lo.x > hi.x || size.x <= 0.0f || size.y <= 0.0f) {
                // The inverted range marks an empty piece, which Image skips.
                piece = Vec4(1.0f, 1.0f, 0.0f, 0.0f);
                continue;
            }
            // From shares of the sprite to shares of the piece: 0.4 in a middle piece running from
            // 0.3 to 0.7 becomes 0.25.
            const Vec2 a = glm::clamp((lo - origin) / size, Vec2(0.0f), Vec2(1.0f));
            const Vec2 b = glm::clamp((hi - origin) / size, Vec2(0.0f), Vec2(1.0f));
            piece = Vec4(a, b);
        }
    return pieces;
}

} // namespace engine
