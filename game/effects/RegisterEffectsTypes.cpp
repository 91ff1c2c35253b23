/*
 * Registers the pool, effect and sound components with the type registry, along with the effect
 * type enum, each under its class name as a string.
 */
#include "effects/RegisterEffectsTypes.h"

#include "content/TypeRegistry.h"
#include "effects/DestroyAfter.h"
#include "effects/E_EFFECT_TYPE.h"
#include "effects/EffectsManager.h"
#include "effects/FootFallEffect.h"
#include "effects/ImpactEffect.h"
#include "effects/ObjectPoolManager.h"
#include "effects/ParticleScaler.h"
#include "effects/SoundManager.h"

void RegisterEffectsTypes(engine::TypeRegistry& registry) {
    registry.RegisterEnum<E_EFFECT_TYPE>("E_EFFECT_TYPE", EffectTypeMembers());
    registry.Register<ObjectPoolManager>("ObjectPoolManager");
    registry.Register<DestroyAfter>("DestroyAfter");
    registry.Register<EffectsManager>("EffectsManager");
    registry.Register<ImpactEffect>("ImpactEffect");
    registry.Register<FootFallEffect>("FootFallEffect");
    registry.Register<ParticleScaler>("ParticleScaler");
    registry.Register<SoundManager>("SoundManager");
    // Not a content type: the effects manager's remote calls are set up in the same step, so
    // skipping this function loses them too.
    EffectsManager::RegisterRemoteCalls();
}
