/*
 * Offsets from the height stored in OnStart, so the movement does not add up over frames.
 */
#include "ui/SineAnim.h"

#include <cmath>

#include "core/Time.h"
#include "core/Transform.h"

void SineAnim::OnStart() { y = transform().localPosition().y; }

void SineAnim::OnFrame() {
    // Avoids a division by zero.
    const float p = period != 0 ? period : 1.0f;
    engine::Vec3 pos = transform().localPosition();
    pos.y = y + delta * std::sin(static_cast<float>(engine::Time::time()) / p);
    transform().SetLocalPosition(pos);
}
