// Sliced images draw only the parts of their nine pieces that can show: the picture must stay what
// the whole pieces would draw, with no edge of the sprite lost.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "support/HeadlessWorld.h"
#include "ui/Image.h"
#include "ui/UiAtlas.h"

using namespace engine;

namespace {

// The atlas's alpha at `uv`, filtered linearly as the renderer samples it.
float AlphaAt(const RgbaImage& atlas, Vec2 uv) {
    const float x = uv.x * static_cast<float>(atlas.Width()) - 0.5f, y = uv.y * static_cast<float>(atlas.Height()) - 0.5f;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    const auto a = [&](int px, int py) {
        px = std::clamp(px, 0, atlas.Width() - 1);
        py = std::clamp(py, 0, atlas.Height() - 1);
        return static_cast<float>(atlas.At(px, py).a);
    };
    return (a(x0, y0) * (1 - fx) + a(x0 + 1, y0) * fx) * (1 - fy) + (a(x0, y0 + 1) * (1 - fx) + a(x0 + 1, y0 + 1) * fx) * fy;
}

// Where the whole nine-slice would sample at `p` (the image's own slicing, without trimming).
Vec2 WholeSliceUv(const UiRect& rect, float border, const UiAtlas::Sprite& s, Vec2 p) {
    const auto axis = [&](float v, float lo, float hi, float u0, float u1) {
        const float du = (u1 - u0) * s.border;
        if (v < lo + border) return u0 + du * (v - lo) / border;
        if (v > hi - border) return u1 - du * (hi - v) / border;
        return u0 + du + (u1 - u0 - 2 * du) * (v - lo - border) / (hi - lo - 2 * border);
    };
    return Vec2(axis(p.x, rect.min.x, rect.max.x, s.uv.x, s.uv.z), axis(p.y, rect.min.y, rect.max.y, s.uv.y, s.uv.w));
}

TEST(SlicedImage, DrawsOnlyWhatCanShowAndMapsItAsTheWholePieces) {
    // A glow like the game's hurt glow (solid at the rim, clear a third of the way in), the
    // engine's outlined panel (a thin ring with round corners) and a solid panel.
    UiAtlas::Shared().Add("TestGlow", [](IconCanvas& c) {
        c.RoundRect(Vec2(0.0f), Vec2(1.0f), 0.0f);
        c.SetMode(IconCanvas::Mode::Cut);
        for (int i = 1; i <= 12; ++i) {
            c.SetOpacity(static_cast<float>(i) / 12.0f);
            c.RoundRect(Vec2(0.025f * static_cast<float>(i)), Vec2(1.0f - 0.025f * static_cast<float>(i)), 0.1f);
        }
    }, 0.45f);
    struct Case {
        const char* sprite;
        float sliceBorder;
        UiRect rect;
        float maxDrawnShare; // of the rect's area
    };
    const Case cases[] = {
        {"TestGlow", 150, {Vec2(0), Vec2(1280, 720)}, 0.45f},
        {"PanelOutline", 24, {Vec2(100, 50), Vec2(420, 210)}, 0.6f},
        {"Panel", 24, {Vec2(10, 10), Vec2(130, 60)}, 1.0f},
    };
    testing_support::HeadlessWorld world;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sprite);
        auto* image = world.Create("Image")->AddComponent<Image>();
        image->sprite = c.sprite;
        image->sliceBorder = c.sliceBorder;
        UiDrawList list;
        list.BeginCanvas(false, Mat4(1.0f));
        image->Emit(list, c.rect, 1.0f, 1.0f);
        UiAtlas& atlas = UiAtlas::Shared();
        const UiAtlas::Sprite& s = *atlas.Get(atlas.Find(c.sprite));
        const RgbaImage& pixels = atlas.Image();

        float drawn = 0;
        for (const UiDrawCommand& q : list.Commands()) drawn += q.rect.size().x * q.rect.size().y;
        const float area = c.rect.size().x * c.rect.size().y;
        EXPECT_LE(drawn, c.maxDrawnShare * area + 1.0f);

        // Every point where the whole slice shows anything is drawn, by a quad that samples the
        // sprite where the whole slice would.
        int showing = 0;
        for (float y = c.rect.min.y + 0.5f; y < c.rect.max.y; y += 2.0f)
            for (float x = c.rect.min.x + 0.5f; x < c.rect.max.x; x += 2.0f) {
                const Vec2 p(x, y);
                const Vec2 uv = WholeSliceUv(c.rect, c.sliceBorder, s, p);
                if (AlphaAt(pixels, uv) <= 0.0f) continue;
                ++showing;
                const UiDrawCommand* by = nullptr;
                for (const UiDrawCommand& q : list.Commands())
                    if (p.x >= q.rect.min.x && p.x <= q.rect.max.x && p.y >= q.rect.min.y && p.y <= q.rect.max.y) by = &q;
                ASSERT_NE(by, nullptr) << "nothing drawn at " << x << ", " << y;
                const Vec2 t = (p - by->rect.min) / by->rect.size();
                EXPECT_NEAR(by->uv.x + (by->uv.z - by->uv.x) * t.x, uv.x, 1e-4f);
                EXPECT_NEAR(by->uv.y + (by->uv.w - by->uv.y) * t.y, uv.y, 1e-4f);
            }
        EXPECT_GT(showing, 0);
    }
}

} // namespace
