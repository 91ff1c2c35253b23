#pragma once
// The minions a boss calls, made when the boss is set up and reused for the rest of the fight, so
// that a call in the middle of the fight creates nothing. A called minion is an idle one revived and
// woken at the pose asked for; at the end of its death it goes back to sleep (GeneralAI::kept)
// instead of being destroyed. With none idle (a minion destroyed behind the pool's back), one is made
// by the enemy factory as before and kept from then on.
#include <vector>

#include "core/Handle.h"
#include "math/Types.h"
#include "session/E_ENEMY_TYPE.h"

namespace engine {
class GameObject;
}
class IEnemy;

class MinionPool {
public:
    // Makes `count` minions of `type` asleep at `parkAt` (out of sight: they never show there).
    void Fill(E_ENEMY_TYPE type, int count, engine::Vec3 parkAt);
    // A minion awake at the pose, its start-up done; nullptr without a factory or template.
    IEnemy* Take(engine::Vec3 position, engine::Quat rotation);

    // Kept minions that still exist, and those of them asleep.
    int Kept() const;
    int Idle() const;

private:
    IEnemy* Make(engine::Vec3 position, engine::Quat rotation);

    E_ENEMY_TYPE type_ = E_ENEMY_TYPE::WASP;
    std::vector<engine::Handle<engine::GameObject>> kept_;
};
