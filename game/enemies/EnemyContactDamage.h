#pragma once
// A trigger volume on an enemy (or one of its children) that hurts the player on first contact and,
// optionally, every tick while the contact lasts, through the enemy's DoContactDamage.
#include <string_view>
#include <vector>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"

class IEnemy;
class SinglePlayerNetworkedPlayer;

class EnemyContactDamage : public engine::Component {
public:
    // Room for the first touches of a fight, set aside when the enemy is made (ahead of the level).
    EnemyContactDamage() { contactPlayers.reserve(4); }
    static void Describe(engine::TypeBuilder<EnemyContactDamage>& t) {
        t.Field("damagePerSecond", &EnemyContactDamage::damagePerSecond);
        t.Field("damageTick", &EnemyContactDamage::damageTick);
        t.Field("instantDamage", &EnemyContactDamage::instantDamage);
    }
    std::string_view TypeName() const override { return "EnemyContactDamage"; }

    int damagePerSecond = 0; // basis of the tick damage; 0 or less: no ticking
    float damageTick = 0.5f; // game seconds between ticks
    int instantDamage = 50;  // on first contact; 0 or less: none

    float nextTick = 0;          // game seconds
    int tickDamage = 0;          // per tick: damagePerSecond / damageTick, rounded halves to even
    float nextContactDamage = 0; // game seconds before which no first-contact damage is dealt
    std::vector<engine::Handle<SinglePlayerNetworkedPlayer>> contactPlayers;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    IEnemy* Enemy();
    IEnemy* enemy_ = nullptr; // a component among the parents, which outlive this one
    bool enemyLooked_ = false;
};
