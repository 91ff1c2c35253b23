#include "enemies/MinionPool.h"

#include "core/GameObject.h"
#include "core/Transform.h"
#include "enemies/EnemyWorld.h"
#include "enemies/GeneralAI.h"
#include "enemies/IEnemy.h"
#include "math/Rotation.h"
#include "physics/Collider.h"

IEnemy* MinionPool::Make(engine::Vec3 position, engine::Quat rotation) {
    IEnemy* enemy = EnemyWorld::CreateEnemy(type_, position, rotation);
    if (!enemy) return nullptr;
    if (auto* body = dynamic_cast<GeneralAI*>(enemy)) {
        body->kept = true;
        body->Prewarm();
    }
    kept_.emplace_back(enemy->GetGameObject());
    return enemy;
}

void MinionPool::Fill(E_ENEMY_TYPE type, int count, engine::Vec3 parkAt) {
    type_ = type;
    kept_.reserve(kept_.size() + static_cast<size_t>(count > 0 ? count : 0) + 4);
    const size_t first = kept_.size();
    for (int i = 0; i < count; ++i) {
        IEnemy* enemy = Make(parkAt, engine::Rotation::Identity());
        if (!enemy) break; // the factory has said why
        // Asleep before its first start: it wakes (and is counted, registered, placed) when called.
        if (engine::GameObject* obj = enemy->GetGameObject()) obj->SetActive(false);
    }
    // The collider registry keeps the entries of every enemy that comes and goes: entering all of
    // the pool's colliders once, then leaving, sets aside what a full pool awake will need.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = first; i < kept_.size(); ++i) {
            engine::GameObject* obj = kept_[i].Get();
            auto* body = obj ? obj->GetComponent<GeneralAI>() : nullptr;
            if (!body) continue;
            for (const auto& c : body->colliders())
                if (engine::Collider* collider = c.Get()) {
                    if (pass == 0) EnemyWorld::RegisterEnemyCollider(collider, body);
                    else EnemyWorld::DeregisterEnemyCollider(collider);
                }
        }
}

IEnemy* MinionPool::Take(engine::Vec3 position, engine::Quat rotation) {
    for (const auto& h : kept_) {
        engine::GameObject* obj = h.Get();
        if (!obj || obj->activeSelf()) continue;
        IEnemy* enemy = obj->GetComponent<IEnemy>();
        if (!enemy) continue;
        if (auto* body = dynamic_cast<GeneralAI*>(enemy)) body->Revive();
        obj->transform().SetPositionAndRotation(position, rotation);
        obj->SetActive(true);
        // Started now, whether for the first time or again, so the caller sees it set up.
        obj->SendMessage("Start");
        return obj->IsAlive() ? enemy : nullptr;
    }
    // Destroyed ones leave their places: the list only grows by what is made here.
    std::erase_if(kept_, [](const engine::Handle<engine::GameObject>& h) { return !h.Get(); });
    return Make(position, rotation);
}

int MinionPool::Kept() const {
    int n = 0;
    for (const auto& h : kept_) n += h.Get() ? 1 : 0;
    return n;
}

int MinionPool::Idle() const {
    int n = 0;
    for (const auto& h : kept_)
        if (const engine::GameObject* obj = h.Get(); obj && !obj->activeSelf()) ++n;
    return n;
}
