/*
 * Blends one colour per frame and writes it to the Graphic components found on the object.
 */
#include "ui/SinColor.h"

#include <cmath>

#include "core/GameObject.h"
#include "core/Time.h"
#include "ui/Graphic.h"

void SinColor::OnFrame() {
    // Shifts the sine from -1..1 to 0..1, where 0 gives colorA and 1 colorB.
    const float f = (std::sin(speed * static_cast<float>(engine::Time::unscaledTime())) + 1.0f) * 0.5f;
    const auto mix = [f](float a, float b) { return a + (b - a) * f; };
    const engine::Color c{mix(colorA.r, colorB.r), mix(colorA.g, colorB.g), mix(colorA.b, colorB.b), mix(colorA.a, colorB.a)};
    // Reused between calls to save allocations.
    static thread_local std::vector<engine::Graphic*> graphics;
    graphics.clear();
    gameObject().GetComponents<engine::Graphic>(graphics);
    for (engine::Graphic* g : graphics) g->color = c;
}
