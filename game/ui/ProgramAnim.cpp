/*
 * DoInAnim fixes an end time, and OnFrame derives t from the time left until then, blending
 * position and scale until t reaches 1.
 */
#include "ui/ProgramAnim.h"

#include "core/Time.h"
#include "core/Transform.h"
#include "math/MathUtil.h"

void ProgramAnim::DoInAnim() {
    t = 0;
    endTime = engine::Time::unscaledTime() + animTime;
}

void ProgramAnim::OnFrame() {
    if (t >= 1) return;
    const float span = animTime > 0 ? animTime : 1e-6f;
    // With animTime 2 and 0.5 s left, t is 0.75.
    t = engine::MathUtil::Clamp01(1.0f - static_cast<float>(endTime - engine::Time::unscaledTime()) / span);
    if (animPos) transform().SetLocalPosition(pos0 + (pos1 - pos0) * t);
    if (animScale) transform().SetLocalScale(scale0 + (scale1 - scale0) * t);
}
