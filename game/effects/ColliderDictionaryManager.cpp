/*
 * Attaches the scene hook while enabled and empties both maps on request; hookedRuntime_ guards
 * against adding or removing the hook twice.
 */
#include "effects/ColliderDictionaryManager.h"

#include "core/GameObject.h"
#include "core/Runtime.h"
#include "physics/Collider.h"

ColliderDictionaryManager::~ColliderDictionaryManager() {
    if (hookedRuntime_) hookedRuntime_->RemoveSystem(&sceneHook_);
}

// The index fills the high half and the generation the low: index 3, generation 2 gives
// 0x300000002.
uint64_t ColliderDictionaryManager::Key(const engine::Collider* col) {
    const engine::ObjectId id = col->Id();
    return (uint64_t(id.index) << 32) | id.generation;
}

void ColliderDictionaryManager::Purge() {
    dict_.enemies.clear();
    dict_.players.clear();
}

void ColliderDictionaryManager::OnEnable() {
    if (hookedRuntime_) return;
    hookedRuntime_ = &gameObject().runtime();
    hookedRuntime_->AddSystem(&sceneHook_);
}

void ColliderDictionaryManager::OnDisable() {
    if (!hookedRuntime_) return;
    hookedRuntime_->RemoveSystem(&sceneHook_);
    hookedRuntime_ = nullptr;
}

void ColliderDictionaryManager::OnDestroy() { OnDisable(); }
