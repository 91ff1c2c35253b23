#pragma once
// The ring under the enemy the aim assist has picked (the aim-ring option). It lives on an object
// of its own at the scene's root so that it follows the target, not the character, and it hides
// whenever there is no target.
#include <string_view>

#include "core/Component.h"
#include "math/Types.h"

namespace engine {
class LineRenderer;
class Transform;
} // namespace engine

class AimRing : public engine::Component {
public:
    static constexpr int kSegments = 32;
    static constexpr float kRadius = 0.85f;   // units around the target's feet
    static constexpr float kWidth = 0.09f;    // units
    static constexpr float kLift = 0.16f;     // units above the feet: agents stand a little below the floor top
    static constexpr float kPulseSpeed = 6.0f; // radians per game second of the gentle size pulse

    std::string_view TypeName() const override { return "AimRing"; }

    // Makes a ring object; null when no runtime is current.
    static AimRing* Create();
    // Puts the ring under `target` (its feet), or hides it when null.
    void Show(engine::Transform* target);
    bool showing() const { return showing_; }

protected:
    void OnCreate() override;

private:
    engine::LineRenderer* line_ = nullptr;
    bool showing_ = false;
};
