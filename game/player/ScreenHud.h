#pragma once
// The player's vitals on the screen, beside the small display over the character's head: health
// and shield bars with their numbers, the rounds left with a reload ring, and a red glow at the
// screen's edges when the character is hurt. It shows what PlayerUI is told (PlayerUI forwards
// every change), so both displays always agree.
#include <cstdint>
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "math/Types.h"

namespace engine {
class GameObject;
class Image;
class Text;
} // namespace engine

class ScreenHud : public engine::Component {
public:
    static constexpr float kFillSpeed = 2;       // bar fraction per second, as over the head
    static constexpr float kHurtGlowAlpha = 0.7f; // [0, 1], the edge glow's opacity when hit
    static constexpr float kHurtGlowFade = 1.6f;  // opacity lost per game second

    engine::Handle<engine::Image> healthBar;
    engine::Handle<engine::Text> healthText;
    engine::Handle<engine::GameObject> shields; // the shield row, shown while there are shields
    engine::Handle<engine::Image> shieldBar;
    engine::Handle<engine::Text> shieldText;
    engine::Handle<engine::Text> ammoText;
    engine::Handle<engine::Image> reloadRing;   // radial fill of the reload progress
    engine::Handle<engine::Image> hurtGlow;     // full-screen edge glow

    static void Describe(engine::TypeBuilder<ScreenHud>& t);
    std::string_view TypeName() const override { return "ScreenHud"; }

    // The enabled display, or null.
    static ScreenHud* Current();

    void ShowHealth(int32_t value, int32_t max);
    void ShowShields(float value, float max, engine::Color tierColor);
    void ShowAmmo(int32_t value, int32_t max, float reloadFill);

    float hurtGlowAlpha = 0.0f; // [0, 1], the edge glow now

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

private:
    float healthTarget_ = 1.0f, shieldTarget_ = 1.0f;
    int32_t lastHealth_ = -1;
    int32_t lastShield_ = -1;
};
