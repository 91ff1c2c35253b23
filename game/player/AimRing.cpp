/*
 * Draws a ring as one line built once in local space, then moves and scales only the object that
 * carries it. Show has to be called every frame while a target is held, because the following and
 * the pulse advance only inside it.
 */
#include "player/AimRing.h"

#include <array>
#include <cmath>

#include "core/GameObject.h"
#include "core/Runtime.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "render/LineRenderer.h"

AimRing* AimRing::Create() {
    engine::Runtime* runtime = engine::Runtime::Current();
    if (!runtime) return nullptr;
    engine::GameObject* object = runtime->CreateObject("AimRing");
    return object->AddComponent<AimRing>();
}

void AimRing::OnCreate() {
    line_ = gameObject().AddComponent<engine::LineRenderer>();
    line_->useWorldSpace = false;
    line_->startWidth = line_->endWidth = kWidth;
    line_->startColor = line_->endColor = engine::Color{1.0f, 0.78f, 0.2f, 0.95f};
    // The extra point closes the ring: i = 32 is a full turn and lands on the first point again.
    std::array<engine::Vec3, kSegments + 1> points{};
    for (int i = 0; i <= kSegments; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kSegments;
        points[static_cast<size_t>(i)] = engine::Vec3(std::sin(a) * kRadius, 0.0f, std::cos(a) * kRadius);
    }
    line_->SetPositions(points);
    line_->SetEnabled(false);
}

void AimRing::Show(engine::Transform* target) {
    showing_ = target != nullptr;
    if (line_ && line_->enabled() != showing_) line_->SetEnabled(showing_);
    if (!target) return;
    const engine::Vec3 at = target->position();
    transform().SetPosition(engine::Vec3(at.x, at.y + kLift, at.z));
    // The scale swings between 0.92 and 1.08, so the radius of 0.85 runs from about 0.78 to 0.92
    // units.
    const float pulse = 1.0f + 0.08f * std::sin(kPulseSpeed * static_cast<float>(engine::Time::time()));
    transform().SetLocalScale(engine::Vec3(pulse, 1.0f, pulse));
}
