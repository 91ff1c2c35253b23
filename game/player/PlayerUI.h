#pragma once
// The small display that travels with the character: health bar and number, a shield bar coloured
// by the shield capacity (shown only with shields), and the ammunition bar and count that shows the
// reload progress while reloading and wiggles on an empty trigger pull.
#include <cstdint>
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Handle.h"
#include "math/Types.h"
#include "services/Singleton.h"

namespace engine {
class AnimationController;
class GameObject;
class Image;
class Text;
} // namespace engine

class PlayerUI : public Singleton<PlayerUI> {
public:
    static constexpr float kFillSpeed = 2;     // bar fraction per second
    static constexpr float kWiggleSpacing = 1; // game seconds

    // ---- Display elements (template).
    engine::Handle<engine::Image> healthBar;
    engine::Handle<engine::Text> healthText;
    engine::Handle<engine::GameObject> shields;
    engine::Handle<engine::Image> shieldBar;
    engine::Handle<engine::Image> ammoBar;
    engine::Handle<engine::Text> ammoText;
    engine::Handle<engine::GameObject> ammoReloadBackground;
    engine::Handle<engine::AnimationController> ammoAnimator;

    // ---- State.
    float healthFillTarget = 1;
    float shieldFillTarget = 1;
    int32_t lastHealthValue = -1, lastMaxHealth = -1;
    float lastShieldValue = -1, lastMaxShield = -1;
    int32_t lastAmmoValue = -1, lastMaxAmmo = -1;
    float lastReloadFill = 0;
    float nextAmmoWiggle = 0;

    static void Describe(engine::TypeBuilder<PlayerUI>& t);
    std::string_view TypeName() const override { return "PlayerUI"; }

    void SetHealthFill(int32_t value, int32_t max);
    void SetShieldFill(float value, float max);
    void SetAmmoFill(int32_t value, int32_t max, float reloadFill);
    void DoAmmoWiggle();
    // The shield colour for a capacity (ceiling of the maximum) above 0.
    static engine::Color ShieldColor(int32_t capacity);
    // Tier index of a capacity: 0 below 16, 1 up to 30, 2 below 46, else 3.
    static int32_t ShieldTier(int32_t capacity);

protected:
    void OnSingletonCreate() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnLateFrame() override;
};
