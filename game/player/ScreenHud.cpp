/*
 * Shows health, shields and ammunition on the screen from the figures handed to the Show methods.
 * Those methods write the texts at once and store target fractions, and OnFrame then moves the
 * bars and fades the hurt glow. The display that was enabled last is the one Current returns, and
 * it gives up that place when it is disabled.
 */
#include "player/ScreenHud.h"

#include "services/GameOptions.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/GameObject.h"
#include "core/Time.h"
#include "math/MathUtil.h"
#include "ui/Image.h"
#include "ui/Text.h"

using engine::MathUtil;

namespace {
// Set in OnEnable and cleared in OnDisable, so it does not outlive an enabled display.
ScreenHud* current = nullptr;
}

void ScreenHud::Describe(engine::TypeBuilder<ScreenHud>& t) {
    t.Field("healthBar", &ScreenHud::healthBar);
    t.Field("healthText", &ScreenHud::healthText);
    t.Field("shields", &ScreenHud::shields);
    t.Field("shieldBar", &ScreenHud::shieldBar);
    t.Field("shieldText", &ScreenHud::shieldText);
    t.Field("ammoText", &ScreenHud::ammoText);
    t.Field("reloadRing", &ScreenHud::reloadRing);
    t.Field("hurtGlow", &ScreenHud::hurtGlow);
}

ScreenHud* ScreenHud::Current() { return current; }

void ScreenHud::OnEnable() {
    current = this;
    if (engine::Image* glow = hurtGlow.Get()) glow->color.a = 0.0f;
}

void ScreenHud::OnDisable() {
    // If another display was enabled in the meantime, it stays current.
    if (current == this) current = nullptr;
}

void ScreenHud::ShowHealth(int32_t value, int32_t max) {
    // A drop in health (not a new maximum) lights the edges.
    // Reduced motion: no flash at the screen's edge on a hit (the bars still show the loss).
    const bool flash = !GameOptions::Current().reducedMotion;
    // The last health starts at -1, so the first figure shown sets the baseline without a flash.
    if (flash && lastHealth_ >= 0 && value < lastHealth_) hurtGlowAlpha = kHurtGlowAlpha;
    lastHealth_ = value;
    healthTarget_ = max > 0 ? std::clamp(static_cast<float>(value) / static_cast<float>(max), 0.0f, 1.0f) : 0.0f;
    if (engine::Text* t = healthText.Get()) t->SetText(std::to_string(value) + " / " + std::to_string(max));
}

void ScreenHud::ShowShields(float value, float max, engine::Color tierColor) {
    // Rounding up keeps 1 on show while 0.4 of a shield is left. The glow compares these whole
    // numbers, so a fall from 10 to 9.6 lights nothing.
    const int32_t shown = MathUtil::CeilToInt(value);
    // A shield hit glows at half strength, 0.35, and the maximum keeps it from dimming a stronger
    // health glow from the same hit.
    if (!GameOptions::Current().reducedMotion && lastShield_ >= 0 && shown < lastShield_) hurtGlowAlpha = std::max(hurtGlowAlpha, 0.5f * kHurtGlowAlpha);
    lastShield_ = shown;
    shieldTarget_ = max > 0 ? std::clamp(value / max, 0.0f, 1.0f) : 0.0f;
    if (engine::GameObject* row = shields.Get()) row->SetActive(max > 0);
    if (engine::Image* bar = shieldBar.Get()) bar->color = tierColor;
    if (engine::Text* t = shieldText.Get())
        t->SetText(std::to_string(shown) + " / " + std::to_string(MathUtil::CeilToInt(max)));
}

void ScreenHud::ShowAmmo(int32_t value, int32_t max, float reloadFill) {
    if (engine::Text* t = ammoText.Get()) t->SetText(reloadFill > 0 ? std::string("RELOAD") : std::to_string(value) + " / " + std::to_string(max));
    if (engine::Image* ring = reloadRing.Get()) {
        // The ring is drawn only during a reload.
        ring->SetEnabled(reloadFill > 0);
        ring->fillAmount = reloadFill;
    }
}

void ScreenHud::OnFrame() {
    const float dt = engine::Time::deltaTime();
    const float step = kFillSpeed * dt;
    if (engine::Image* bar = healthBar.Get()) bar->fillAmount = MathUtil::MoveTowards(bar->fillAmount, healthTarget_, step);
    if (engine::Image* bar = shieldBar.Get()) bar->fillAmount = MathUtil::MoveTowards(bar->fillAmount, shieldTarget_, step);
    // A full glow of 0.7 fades at 1.6 per second and is gone after about 0.44 seconds.
    hurtGlowAlpha = std::max(0.0f, hurtGlowAlpha - kHurtGlowFade * dt);
    if (engine::Image* glow = hurtGlow.Get()) glow->color.a = hurtGlowAlpha;
}
