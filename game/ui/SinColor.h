#pragma once
// Pulses the colour of the texts and images on its object between colorA and colorB with the sine
// of interface time x speed.
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "math/Types.h"

class SinColor : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<SinColor>& t) {
        t.Field("colorA", &SinColor::colorA);
        t.Field("colorB", &SinColor::colorB);
        t.Field("speed", &SinColor::speed);
    }
    std::string_view TypeName() const override { return "SinColor"; }
    bool RunsWhilePaused() const override { return true; }

    engine::Color colorA{1, 1, 1, 1}, colorB{1, 1, 1, 1};
    float speed = 1; // radians per second

    void ChangeColors(engine::Color a, engine::Color b) {
        colorA = a;
        colorB = b;
    }

protected:
    void OnFrame() override;
};
