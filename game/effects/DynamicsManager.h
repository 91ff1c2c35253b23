#pragma once
// The physics layer masks every game query shares (bit n = layer n). Their values come from the
// level content.
#include <string_view>

#include "content/TypeBuilder.h"
#include "physics/LayerMask.h"
#include "services/Singleton.h"

class DynamicsManager : public Singleton<DynamicsManager> {
public:
    // The player character's colliders: target acquisition and splash damage.
    engine::LayerMask playerMask = 0;
    // Level geometry that blocks movement.
    engine::LayerMask obstacleMask = 0;
    // What blocks sight and shots: line-of-sight and projectile casts.
    engine::LayerMask occluderMask = 0;
    // What the player's attacks can hit.
    engine::LayerMask attackMask = 0;
    // What enemy attacks can hit (the eye bot's laser).
    engine::LayerMask enemyAttackMask = 0;
    // Touch targets on the world map.
    engine::LayerMask worldMapMask = 0;
    // Enemy colliders: aiming and chaining.
    engine::LayerMask enemyMask = 0;

    static void Describe(engine::TypeBuilder<DynamicsManager>& t);
    std::string_view TypeName() const override { return "DynamicsManager"; }
};
