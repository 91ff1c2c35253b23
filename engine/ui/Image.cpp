#include "ui/Image.h"

#include <algorithm>

#include "core/GameObject.h"
#include "core/Log.h"
#include "ui/UiAtlas.h"

namespace engine {

void Image::SetSprite(std::string_view name) {
    if (sprite != name) sprite.assign(name);
}

void Image::Emit(UiDrawList& list, const UiRect& rect, float scale, float alpha) const {
    const float amount = fillMethod == FillMethod::None ? 1.0f : fillAmount;
    if (sprite.empty()) {
        list.AddQuad(rect, Drawn(alpha), fillMethod, amount).rotation = rotation;
        return;
    }
    UiAtlas& atlas = UiAtlas::Shared();
    const uint32_t revision = atlas.revision();
    if (resolvedRevision_ != revision || resolvedName_ != sprite) {
        resolvedRevision_ = revision;
        resolvedName_ = sprite;
        spriteIndex_ = atlas.Find(sprite);
        if (spriteIndex_ < 0) Log::ErrorF("{}: no interface sprite named \"{}\"", gameObject().name(), sprite);
    }
    const UiAtlas::Sprite* s = atlas.Get(spriteIndex_);
    if (!s) return; // named an unknown sprite: reported once above
    const Color c = Drawn(alpha);
    const float border = std::min({sliceBorder * scale, 0.5f * rect.size().x, 0.5f * rect.size().y});
    if (s->border <= 0.0f || border <= 0.0f || fillMethod != FillMethod::None) {
        list.AddQuad(rect, c, fillMethod, amount).SetSprite(spriteIndex_, s->uv).rotation = rotation;
        return;
    }
    // Nine pieces: the corners at `border`, the edges stretched one way, the middle both ways.
    const float xs[4] = {rect.min.x, rect.min.x + border, rect.max.x - border, rect.max.x};
    const float ys[4] = {rect.min.y, rect.min.y + border, rect.max.y - border, rect.max.y};
    const float du = (s->uv.z - s->uv.x) * s->border, dv = (s->uv.w - s->uv.y) * s->border;
    const float us[4] = {s->uv.x, s->uv.x + du, s->uv.z - du, s->uv.z};
    const float vs[4] = {s->uv.y, s->uv.y + dv, s->uv.w - dv, s->uv.w};
    // Each piece is drawn only over the part of it that can show (the hurt glow's clear middle
    // not at all), with its texture mapped as the whole piece's would be.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            const Vec4& f = s->pieces[static_cast<size_t>(3 * j + i)];
            if (f.z <= f.x || f.w <= f.y) continue;
            const auto at = [](const float* edges, int k, float t) { return edges[k] + (edges[k + 1] - edges[k]) * t; };
            list.AddQuad(UiRect{Vec2(at(xs, i, f.x), at(ys, j, f.y)), Vec2(at(xs, i, f.z), at(ys, j, f.w))}, c,
                         FillMethod::None, 1.0f)
                .SetSprite(spriteIndex_, Vec4(at(us, i, f.x), at(vs, j, f.y), at(us, i, f.z), at(vs, j, f.w)));
        }
}

} // namespace engine
