#pragma once
// The full-screen fade of room transitions. A fade takes kFadeTime and eases out (each frame moves
// a growing share of the remaining distance); fades requested while one runs wait their turn.
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Handle.h"
#include "core/Sequence.h"
#include "math/Types.h"
#include "services/Singleton.h"

namespace engine {
class Image;
}

class TransitionFade : public Singleton<TransitionFade> {
public:
    static void Describe(engine::TypeBuilder<TransitionFade>& t) { DescribeSingleton(t); }
    std::string_view TypeName() const override { return "TransitionFade"; }

    static constexpr float kFadeTime = 0.8f; // game seconds
    static constexpr engine::Color kOpaque{1, 1, 1, 1};
    static constexpr engine::Color kClear{1, 1, 1, 0};

    engine::Handle<engine::Image> img; // the full-screen image on this object, taken at creation
    bool fading = false;

    // Timed sequences; await them to wait for the screen to be covered / uncovered.
    engine::Sequence FadeIn();
    engine::Sequence FadeOut();
    engine::Sequence Fade(engine::Color color);

    // The fade's colour now (the image's, or the fade's own when it has no image).
    engine::Color CurrentColor() const;
    bool ImageEnabled() const;

protected:
    void OnSingletonCreate() override;

private:
    void Apply(engine::Color c, bool enable);
    engine::Color color_ = kClear;
    bool shown_ = false;
};
