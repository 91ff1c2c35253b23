/*
 * Turns a request for an effect type into a pooled instance. DoEffect sends it as a remote call,
 * or calls the receiver directly when the manager has no network view. DoEffectRPC then finds the
 * definition and creates the instance, at once or through a timed sequence. OnStart fills the
 * pools beforehand.
 */
#include "effects/EffectsManager.h"

#include <fmt/format.h>

#include "content/Template.h"
#include "core/Log.h"
#include "effects/ObjectPoolManager.h"
#include "net/NetworkView.h"
#include "net/RpcRegistry.h"

void EffectsManager::EffectDefinition::Describe(engine::TypeBuilder<EffectDefinition>& t) {
    t.Field("type", &EffectDefinition::type);
    t.Field("prefab", &EffectDefinition::prefab);
    t.Field("prewarm", &EffectDefinition::prewarm).Range(0, 4096);
}

void EffectsManager::Describe(engine::TypeBuilder<EffectsManager>& t) {
    DescribeSingleton(t);
    t.Field("effects", &EffectsManager::effects);
}

void EffectsManager::OnStart() {
    ObjectPoolManager* pools = nullptr;
    for (const EffectDefinition& d : effects) {
        // Entries with no count or no template are passed over before the pool manager is looked
        // up, so a table with nothing to prewarm needs none.
        if (d.prewarm <= 0 || !d.prefab.Get()) continue;
        if (!pools && !(pools = ObjectPoolManager::Instance())) return;
        pools->Reserve(d.prefab.Get(), static_cast<size_t>(d.prewarm));
    }
}

void EffectsManager::RegisterRemoteCalls() {
    // The name must match the string DoEffect passes to RPC.
    engine::RpcRegistry::Register<EffectsManager>("DoEffectRPC", &EffectsManager::DoEffectRPC);
}

void EffectsManager::DoEffect(E_EFFECT_TYPE type, engine::Vec3 position, engine::Quat rotation, float delay) {
    if (type == E_EFFECT_TYPE::NONE) return;
    EffectsManager* manager = Instance();
    if (!manager) return;
    if (engine::NetworkView* view = manager->networkView())
        view->RPC("DoEffectRPC", engine::RpcTarget::All, type, position, rotation, delay);
    else
        manager->DoEffectRPC(type, position, rotation, delay); // what a call to all does offline
}

const EffectsManager::EffectDefinition* EffectsManager::Find(E_EFFECT_TYPE type) const {
    for (const EffectDefinition& d : effects)
        if (d.type == type) return &d;
    return nullptr;
}

void EffectsManager::DoEffectRPC(E_EFFECT_TYPE type, engine::Vec3 position, engine::Quat rotation, float delay) {
    const EffectDefinition* definition = Find(type);
    if (!definition) {
        engine::Log::ErrorF("Missing effect definition for {}", EffectTypeName(type));
        return;
    }
    const engine::Template* prefab = definition->prefab.Get();
    if (delay > 0) {
        // Template and pose are captured by value because DoEffectRPC has returned by the time the
        // action runs.
        StartSequence(WaitThenDo([prefab, position, rotation] { ObjectPoolManager::CreatePooled(prefab, position, rotation); },
                                 delay));
        return;
    }
    ObjectPoolManager::CreatePooled(prefab, position, rotation);
}

// The action is a by-value parameter, so the coroutine keeps its own copy across the wait.
engine::Sequence EffectsManager::WaitThenDo(engine::InplaceFunction<void()> action, float delay) {
    co_await engine::Wait::Seconds(delay);
    if (action) action();
}
