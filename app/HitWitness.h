#pragma once
// Rides on the player character and hears the same hit calls it does ("HitCheck" and
// "MeleeHitCheck": int32 damage, Vec3 position, Vec3 direction, int32 attacker view id), so the
// run's figures can say which kind of enemy did the damage without the character knowing. Changes
// nothing in the game.
#include <cstdint>
#include <string_view>

#include "core/Component.h"
#include "math/Types.h"
#include "session/E_ENEMY_TYPE.h"

class HitWitness : public engine::Component {
public:
    // Called once before the first witness is added.
    static void RegisterRemoteCalls();
    std::string_view TypeName() const override { return "HitWitness"; }

    // Receives each hit: damage before shields, and the attacker's kind (COUNT when the attacker is
    // gone or not an enemy).
    using Listener = void (*)(void* context, int32_t damage, E_ENEMY_TYPE kind);
    void SetListener(Listener listener, void* context) {
        listener_ = listener;
        context_ = context;
    }

    void HitCheck(int32_t damage, engine::Vec3 hitPosition, engine::Vec3 hitDirection,
                  int32_t attackerViewId);

private:
    Listener listener_ = nullptr;
    void* context_ = nullptr;
};
