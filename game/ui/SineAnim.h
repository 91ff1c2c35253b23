#pragma once
// Bobs its object up and down: local height = starting height + delta x sin(game time / period).
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"

class SineAnim : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<SineAnim>& t) {
        t.Field("delta", &SineAnim::delta);
        t.Field("period", &SineAnim::period);
    }
    std::string_view TypeName() const override { return "SineAnim"; }

    float delta = 0;  // units
    float period = 1; // seconds per radian, != 0
    float y = 0;      // the local height when it first became active

protected:
    void OnStart() override;
    void OnFrame() override;
};
