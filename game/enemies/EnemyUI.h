#pragma once
// The health bar floating over an enemy: a health fill, a shield fill in the colour of the shield
// tier, and an optional introduction animation. The body feeds it every frame; it touches its
// images only when the numbers change.
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "enemies/EnemyAnimatorShim.h"
#include "math/Types.h"
#include "ui/Image.h"

namespace engine {
class CameraComponent;
class Image;
} // namespace engine

class EnemyUI : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<EnemyUI>& t) { DescribeBar(t); }
    template <typename T> static void DescribeBar(engine::TypeBuilder<T>& t) {
        t.Field("healthBar", &EnemyUI::healthBar);
        t.Field("shieldBar", &EnemyUI::shieldBar);
        t.Field("shieldObj", &EnemyUI::shieldObj);
        t.Field("waitForIntro", &EnemyUI::waitForIntro);
        t.Field("introAnimator", &EnemyUI::introAnimator);
    }
    std::string_view TypeName() const override { return "EnemyUI"; }

    engine::Handle<engine::Image> healthBar; // filled image, [0, 1]
    engine::Handle<engine::Image> shieldBar; // filled image, [0, 1]; its colour marks the tier
    engine::Handle<engine::GameObject> shieldObj;
    bool waitForIntro = false; // hold fill updates until FinishIntro
    // Plays the bar's introduction (trigger "doIntro"); optional.
    engine::Handle<EnemyAnimatorShim> introAnimator;

    engine::Handle<engine::CameraComponent> mainCamera;
    bool doingIntro = false; // while true fill updates are ignored
    int lastHealthValue = -1, lastMaxHealth = -1;
    float lastShieldValue = -1, lastMaxShield = -1;

    void SetHealthFill(int value, int max);
    void SetShieldFill(float value, float max);
    void SetShieldColor(engine::Color color);
    void HideShields();
    virtual void DoIntro();
    virtual void FinishIntro();

protected:
    void OnCreate() override;
    void OnLateFrame() override;
    // The boss bar sits in the screen canvas and does not turn toward the camera.
    virtual bool FacesCamera() const { return true; }
};
