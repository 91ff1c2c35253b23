/*
 * Feeds the display over the character and passes the same figures on to the screen display. The
 * three setters compare their input with the last values and return at once when nothing changed,
 * so they can be called every frame. Health and shield setters store a target fraction that
 * OnFrame moves the bars towards, while numbers and the ammunition bar change immediately.
 * OnLateFrame turns the display after the frame's movement.
 */
#include "player/PlayerUI.h"

#include <cmath>
#include <string>

#include "animation/AnimationController.h"
#include "core/GameObject.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "math/MathUtil.h"
#include "math/Rotation.h"
#include "player/FireEffect.h"
#include "player/GameCamera.h"
#include "player/ScreenHud.h"
#include "ui/Image.h"
#include "ui/StyleManager.h"
#include "ui/Text.h"

using engine::MathUtil;

void PlayerUI::Describe(engine::TypeBuilder<PlayerUI>& t) {
    DescribeSingleton(t);
    t.Field("healthBar", &PlayerUI::healthBar);
    t.Field("healthText", &PlayerUI::healthText);
    t.Field("shields", &PlayerUI::shields);
    t.Field("shieldBar", &PlayerUI::shieldBar);
    t.Field("ammoBar", &PlayerUI::ammoBar);
    t.Field("ammoText", &PlayerUI::ammoText);
    t.Field("ammoReloadBackground", &PlayerUI::ammoReloadBackground);
    t.Field("ammoAnimator", &PlayerUI::ammoAnimator);
}

void PlayerUI::OnSingletonCreate() {
    // The hook captures nothing and looks the display up when it is called, so it holds no pointer
    // to a destroyed one.
    FireEffect::AmmoWiggle = [] {
        if (PlayerUI* ui = Instance()) ui->DoAmmoWiggle();
    };
}

void PlayerUI::OnDestroy() {
    // A duplicate being destroyed while another display is the instance must leave the hook in
    // place for that one.
    if (Instance() == this || !Instance()) FireEffect::AmmoWiggle = nullptr;
}

int32_t PlayerUI::ShieldTier(int32_t c) {
    if (c < 16) return 0;
    if (c <= 30) return 1;
    if (c < 46) return 2;
    return 3;
}

engine::Color PlayerUI::ShieldColor(int32_t capacity) {
    const int32_t tier = ShieldTier(capacity);
    if (const StyleManager* style = StyleManager::Instance()) return style->TierColor(tier);
    return engine::Color{}; // no palette in the scene: plain white
}

void PlayerUI::SetHealthFill(int32_t value, int32_t max) {
    if (value == lastHealthValue && max == lastMaxHealth) return;
    lastHealthValue = value;
    lastMaxHealth = max;
    // 75 of 150 gives a target of 0.5; a maximum of 0 gives an empty bar instead of a division by
    // zero.
    healthFillTarget = max != 0 ? static_cast<float>(value) / static_cast<float>(max) : 0.0f;
    if (engine::Text* text = healthText.Get()) text->SetText(std::to_string(value));
    if (ScreenHud* hud = ScreenHud::Current()) hud->ShowHealth(value, max);
}

void PlayerUI::SetShieldFill(float value, float max) {
    if (value == lastShieldValue && max == lastMaxShield) return;
    lastShieldValue = value;
    lastMaxShield = max;
    shieldFillTarget = max == 0 ? 0.0f : value / max;
    if (engine::GameObject* group = shields.Get()) group->SetActive(max > 0);
    if (max > 0)
        if (engine::Image* bar = shieldBar.Get()) {
            // A fractional capacity is rounded up before the tier is chosen: 30.5 counts as 31 and
            // lands in tier 2, while 30 is still tier 1.
            const engine::Color c = ShieldColor(MathUtil::CeilToInt(max));
            if (!(bar->color == c)) bar->color = c;
        }
    if (ScreenHud* hud = ScreenHud::Current()) hud->ShowShields(value, max, max > 0 ? ShieldColor(MathUtil::CeilToInt(max)) : engine::Color{});
}

void PlayerUI::SetAmmoFill(int32_t value, int32_t max, float reloadFill) {
    if (value == lastAmmoValue && max == lastMaxAmmo && reloadFill == lastReloadFill) return;
    lastAmmoValue = value;
    lastMaxAmmo = max;
    lastReloadFill = reloadFill;
    // While reloading, the bar shows the reload progress in place of the rounds left; the count
    // beside it keeps showing the rounds.
    if (engine::Image* bar = ammoBar.Get())
        bar->fillAmount = reloadFill > 0 ? reloadFill : (max != 0 ? static_cast<float>(value) / static_cast<float>(max) : 0.0f);
    if (engine::GameObject* bg = ammoReloadBackground.Get()) bg->SetActive(reloadFill > 0);
    if (engine::Text* text = ammoText.Get()) text->SetText(std::to_string(value));
    if (ScreenHud* hud = ScreenHud::Current()) hud->ShowAmmo(value, max, reloadFill);
}

void PlayerUI::DoAmmoWiggle() {
    const float now = static_cast<float>(engine::Time::time());
    // Pulls within one second of the last wiggle are dropped, so a held trigger does not restart
    // the animation every frame.
    if (now <= nextAmmoWiggle) return;
    if (engine::AnimationController* anim = ammoAnimator.Get()) anim->SetTrigger("NoAmmo");
    nextAmmoWiggle = now + kWiggleSpacing;
}

void PlayerUI::OnFrame() {
    // At 2 bar lengths per second, a drop from full to half takes 0.25 seconds.
    const float step = kFillSpeed * engine::Time::deltaTime();
    if (engine::Image* bar = shieldBar.Get()) bar->fillAmount = MathUtil::MoveTowards(bar->fillAmount, shieldFillTarget, step);
    if (engine::Image* bar = healthBar.Get()) bar->fillAmount = MathUtil::MoveTowards(bar->fillAmount, healthFillTarget, step);
}

void PlayerUI::OnLateFrame() {
    const engine::Vec3 away = transform().position() - GameCamera::position;
    // A display exactly at the camera's position has no direction to face and keeps its rotation.
    if (engine::MathUtil::SqrMagnitude(away) > 0) transform().SetRotation(engine::Rotation::LookRotation(away, GameCamera::up));
}
