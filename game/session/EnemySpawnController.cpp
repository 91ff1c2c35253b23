/*
 * Hands out spawn positions from the marker children of its object, with turret markers kept in a
 * list of their own. OnEnable refills both lists with some shuffling, and GetSpawnPoint takes
 * markers from the front, so none repeats until its list runs out and random children are used
 * instead. The chosen position goes through NavMeshHandler::Raycast for the enemy's navigation
 * group, and the enemy is noted in spawnedEnemies.
 */
#include "session/EnemySpawnController.h"

#include "core/GameObject.h"
#include "core/Transform.h"
#include "enemies/IEnemy.h"
#include <algorithm>

#include "math/Random.h"
#include "math/Rotation.h"
#include "session/NavMeshHandler.h"

void EnemySpawnController::OnCreate() {
    // Made with the level: room for every marker and the room's enemies before play.
    const size_t markers = gameObject().childCount();
    for (auto* list : {&availableSpawns, &availableSpawns_turret}) list->reserve(markers);
    for (auto* list : {&weights, &weights_turret}) list->reserve(markers);
    spawnedEnemies.reserve(32);
}

void EnemySpawnController::OnEnable() {
    availableSpawns.clear();
    weights.clear();
    availableSpawns_turret.clear();
    weights_turret.clear();
    spawnedEnemies.clear();
    engine::Random& rng = engine::Random::Shared();
    for (size_t i = 0; i < gameObject().childCount(); ++i) {
        engine::GameObject* marker = gameObject().child(i);
        const bool turret = marker->CompareTag("turret");
        auto& list = turret ? availableSpawns_turret : availableSpawns;
        auto& w = turret ? weights_turret : weights;
        const int at = rng.Range(0, static_cast<int>(list.size()));
        list.insert(list.begin() + at, engine::Handle<engine::GameObject>(marker));
        // Every weight starts at 1, so appending is enough: only the length has to match the
        // marker list, not the insert position.
        w.push_back(1.0f);
    }
}

engine::Vec3 EnemySpawnController::GetSpawnPoint(IEnemy* forEnemy) {
    engine::Random& rng = engine::Random::Shared();
    const bool isTurret = forEnemy && forEnemy->GetEnemyType() == E_ENEMY_TYPE::TURRET;
    // A turret with no turret markers left draws from the ordinary ones, but isTurret still keeps
    // it exactly on the marker.
    const bool useTurret = isTurret && !availableSpawns_turret.empty();
    auto& list = useTurret ? availableSpawns_turret : availableSpawns;
    auto& w = useTurret ? weights_turret : weights;

    engine::Transform* marker = nullptr;
    if (!list.empty()) {
        if (engine::GameObject* m = list.front().Get()) marker = &m->transform();
        list.erase(list.begin());
        // Removed together with the marker, so that w[i] still belongs to list[i] in the loop
        // below.
        if (!w.empty()) w.erase(w.begin());
    }
    // Also covers a front marker whose object has gone. This pick ignores tags and may repeat a
    // used marker; with no children at all, the controller's own position serves.
    if (!marker && gameObject().childCount() > 0) {
        const int i = rng.Range(0, static_cast<int>(gameObject().childCount()));
        marker = &gameObject().child(static_cast<size_t>(i))->transform();
    }
    const engine::Vec3 base = marker ? marker->position() : transform().position();

    engine::Vec3 offset(0.0f);
    if (!isTurret) {
        const float angle = rng.Range(0.0f, 360.0f);
        const float length = rng.Range(0.0f, kMaxOffset);
        // Turning a vector along +z about the vertical axis keeps the offset level, with its
        // length unchanged.
        offset = engine::Rotation::AngleAxis(angle, engine::Vec3(0, 1, 0)) * engine::Vec3(0, 0, length);
    }
    // Without an enemy the point is checked for the SMALL group, and nothing is added to
    // spawnedEnemies.
    const E_NAV_GROUP group = forEnemy ? forEnemy->GetNavGroup() : E_NAV_GROUP::SMALL;
    const engine::Vec3 result = NavMeshHandler::Raycast(base, base + offset, group);

    // Markers near the one just used weigh less (kept for a weighted choice; nothing reads it yet).
    for (size_t i = 0; i < list.size() && i < w.size(); ++i)
        if (engine::GameObject* o = list[i].Get()) {
            const float d = glm::length(o->transform().position() - base);
            // At distance 0 the factor is 0.1, at 10 units 0.1 + 0.9 * 0.5 = 0.55, and from 20
            // units on 1. Factors multiply over successive calls.
            w[i] *= 0.1f + (1.0f - 0.1f) * std::clamp(d / 20.0f, 0.0f, 1.0f);
        }
    if (forEnemy) spawnedEnemies.push_back(forEnemy);
    return result;
}
