#include "session/EnemyPool.h"

#include <algorithm>

#include "content/Template.h"
#include "core/GameObject.h"
#include "core/Runtime.h"
#include "core/Transform.h"
#include "enemies/GeneralAI.h"
#include "enemies/IEnemy.h"
#include "net/Network.h"

EnemyPool::Counts EnemyPool::Total(std::span<const std::vector<E_ENEMY_TYPE>> rooms) {
    Counts total{};
    for (const std::vector<E_ENEMY_TYPE>& room : rooms)
        for (E_ENEMY_TYPE type : room)
            if (static_cast<size_t>(type) < total.size()) ++total[static_cast<size_t>(type)];
    return total;
}

void EnemyPool::Fill(E_ENEMY_TYPE type, const engine::Template& t, int count) {
    engine::Runtime* runtime = engine::Runtime::Current();
    const auto kind = static_cast<size_t>(type);
    if (!runtime || kind >= asleep_.size() || count <= 0) return;
    engine::GameObject* holder = holder_.Get();
    if (!holder || &holder->runtime() != runtime) {
        // The holder went with an earlier level's scene, and its sleepers with it.
        for (auto& list : asleep_) list.clear();
        next_.fill(0);
        holder = runtime->CreateObject("SleepingEnemies");
        holder->SetActive(false);
        holder_ = engine::Handle<engine::GameObject>(holder);
    }
    std::vector<engine::Handle<engine::GameObject>>& list = asleep_[kind];
    // Those woken before leave their places to the new ones.
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(next_[kind]));
    next_[kind] = 0;
    list.reserve(list.size() + static_cast<size_t>(count));
    engine::Network* net = engine::Network::Current();
    for (int i = 0; i < count; ++i) {
        // Built under the inactive holder, so none of its hooks runs before it is woken.
        runtime->BeginBuild();
        engine::GameObject* obj = t.Instantiate(*runtime, holder);
        runtime->EndBuild(obj);
        if (!obj) return;
        // Its views get their ids now, as instantiation in the session would give them.
        if (net && net->inSession()) net->AdoptViews(*obj, 0);
        if (auto* body = obj->GetComponent<GeneralAI>()) body->Prewarm();
        list.emplace_back(obj);
    }
}

IEnemy* EnemyPool::Wake(E_ENEMY_TYPE type, engine::Vec3 position, engine::Quat rotation) {
    const auto kind = static_cast<size_t>(type);
    if (kind >= asleep_.size()) return nullptr;
    std::vector<engine::Handle<engine::GameObject>>& list = asleep_[kind];
    engine::GameObject* holder = holder_.Get();
    while (next_[kind] < list.size()) {
        engine::GameObject* obj = list[next_[kind]++].Get();
        // One lost with its scene, or taken out from under the holder, is passed by.
        if (!obj || !obj->IsAlive() || !holder || obj->parent() != holder) continue;
        IEnemy* enemy = obj->GetComponent<IEnemy>();
        if (!enemy) continue;
        // As TemplateLibrary::Instantiate wakes an instance made ahead: parented, posed, then its
        // hooks run with the final pose.
        engine::Runtime& runtime = obj->runtime();
        runtime.BeginBuild();
        obj->SetParent(nullptr, false);
        obj->transform().SetPositionAndRotation(position, rotation);
        runtime.EndBuild(obj);
        return obj->IsAlive() ? enemy : nullptr;
    }
    return nullptr;
}

int EnemyPool::Asleep(E_ENEMY_TYPE type) const {
    const auto kind = static_cast<size_t>(type);
    if (kind >= asleep_.size()) return 0;
    const engine::GameObject* holder = holder_.Get();
    int n = 0;
    for (size_t i = next_[kind]; i < asleep_[kind].size(); ++i)
        if (const engine::GameObject* obj = asleep_[kind][i].Get(); obj && holder && obj->parent() == holder) ++n;
    return n;
}
