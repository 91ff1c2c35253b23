/*
 * Remembers the players inside the trigger and hurts them through the parent enemy, once on entry
 * and then repeatedly from OnFrame. Disabling the component forgets all contacts.
 */
#include "enemies/EnemyContactDamage.h"

#include <algorithm>
#include <cmath>

#include "core/GameObject.h"
#include "core/Time.h"
#include "enemies/EnemyWorld.h"
#include "enemies/IEnemy.h"

namespace {
float Now() {
    return static_cast<float>(engine::Time::time());
}
} // namespace

IEnemy* EnemyContactDamage::Enemy() {
    if (!enemyLooked_) {
        enemy_ = gameObject().GetComponentInParent<IEnemy>(true);
        enemyLooked_ = true;
    }
    return enemy_;
}

void EnemyContactDamage::OnCreate() {
    contactPlayers.reserve(4); // the first touch in a fight finds room
}

void EnemyContactDamage::OnStart() {
    if (damageTick > 0 && damagePerSecond > 0)
        tickDamage = static_cast<int>(std::nearbyint(static_cast<float>(damagePerSecond) / damageTick));
}

void EnemyContactDamage::OnTriggerEnter(engine::Collider& other) {
    SinglePlayerNetworkedPlayer* player = EnemyWorld::PlayerForCollider(&other);
    if (!player) return;
    const auto handle = EnemyWorld::PlayerHandle(player);
    // Listing a player once keeps repeated enter calls from multiplying the tick damage.
    if (std::find(contactPlayers.begin(), contactPlayers.end(), handle) == contactPlayers.end())
        contactPlayers.push_back(handle);
    // The one-second pause belongs to this component, not to a player: after a hit at 10.0, an
    // entry at 10.5 deals no instant damage, though that player is still listed for ticks.
    if (instantDamage > 0 && Now() > nextContactDamage) {
        nextContactDamage = Now() + 1.0f;
        if (IEnemy* enemy = Enemy()) enemy->DoContactDamage(player, instantDamage);
    }
}

void EnemyContactDamage::OnTriggerExit(engine::Collider& other) {
    SinglePlayerNetworkedPlayer* player = EnemyWorld::PlayerForCollider(&other);
    if (!player) return;
    const auto handle = EnemyWorld::PlayerHandle(player);
    contactPlayers.erase(std::remove(contactPlayers.begin(), contactPlayers.end(), handle),
                         contactPlayers.end());
}

void EnemyContactDamage::OnFrame() {
    if (damagePerSecond <= 0 || damageTick <= 0 || Now() < nextTick) return;
    IEnemy* enemy = Enemy();
    // Handles are resolved at every tick, so a player that no longer exists is skipped.
    for (const auto& handle : contactPlayers)
        if (SinglePlayerNetworkedPlayer* player = EnemyWorld::ResolvePlayer(handle); player && enemy)
            enemy->DoContactDamage(player, tickDamage);
    // Counting from now means a long frame causes one tick, not a burst of late ones.
    nextTick = Now() + damageTick;
}

void EnemyContactDamage::OnDisable() {
    contactPlayers.clear();
}
