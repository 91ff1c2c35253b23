/*
 * Fades a full-screen image between clear and opaque as awaited sequences. FadeIn covers the
 * screen and FadeOut uncovers it, both through Fade, which writes each step with Apply and reads
 * it back with CurrentColor.
 */
#include "ui/TransitionFade.h"

#include <algorithm>

#include "core/GameObject.h"
#include "core/Time.h"
#include "ui/Image.h"

namespace {
engine::Color Lerp(engine::Color a, engine::Color b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
} // namespace

void TransitionFade::OnSingletonCreate() {
    img = engine::Handle<engine::Image>(gameObject().GetComponent<engine::Image>());
    Apply(kClear, false);
}

engine::Color TransitionFade::CurrentColor() const {
    if (const engine::Image* i = img.Get()) return i->color;
    return color_;
}

bool TransitionFade::ImageEnabled() const {
    if (const engine::Image* i = img.Get()) return i->enabled();
    return shown_;
}

// The copies in color_ and shown_ let Fade's loop move and end even when there is no image to read
// back.
void TransitionFade::Apply(engine::Color c, bool enable) {
    color_ = c;
    shown_ = enable;
    if (engine::Image* i = img.Get()) {
        i->color = c;
        i->SetEnabled(enable);
    }
}

engine::Sequence TransitionFade::FadeIn() { co_await Fade(kOpaque); }
engine::Sequence TransitionFade::FadeOut() { co_await Fade(kClear); }

engine::Sequence TransitionFade::Fade(engine::Color target) {
    while (fading)
        co_await engine::Wait::NextFrame();
    fading = true;
    bool enabled = ImageEnabled();
    if (!enabled && (target.a > 0 || CurrentColor().a > 0)) enabled = true;
    Apply(CurrentColor(), enabled);
    const double start = engine::Time::time();
    const double end = start + kFadeTime;
    while (!(CurrentColor() == target)) {
        // With frames 0.2 s apart, from alpha 0 towards 1, t runs 0, 0.25, 0.5, 0.75, 1 and alpha
        // 0, 0.25, 0.625, 0.906, 1.
        const float t = static_cast<float>((engine::Time::time() - start) / (end - start));
        Apply(Lerp(CurrentColor(), target, t), enabled);
        co_await engine::Wait::NextFrame();
    }
    Apply(target, target.a > 0);
    fading = false;
}
