/*
 * Plays particles on enable and the sound a frame later, and follows a living parent in late
 * frames. The inherited countdown starts separately, in OnStart. When it ends it calls PreDestroy,
 * which resets the per-use state before the object is released.
 */
#include "effects/ImpactEffect.h"

#include "core/GameObject.h"
#include "effects/SoundManager.h"
#include "player/IAttacker.h"
#include "render/ParticleSystem.h"

void ImpactEffect::Describe(engine::TypeBuilder<ImpactEffect>& t) {
    t.Field("after", &ImpactEffect::after);
    t.Field("pooled", &ImpactEffect::pooled);
    t.Field("impactSound", &ImpactEffect::impactSound);
    t.Field("impactVolume", &ImpactEffect::impactVolume);
    t.Field("parentToPlayer", &ImpactEffect::parentToPlayer);
}

const std::vector<engine::ParticleSystem*>& ImpactEffect::ParticleSystems() {
    // A flag rather than an empty check, so an object without particle systems is not searched
    // again.
    if (!gathered_) {
        gameObject().GetComponentsInChildren(particleSystems, true);
        gathered_ = true;
    }
    return particleSystems;
}

void ImpactEffect::OnEnable() {
    for (engine::ParticleSystem* ps : ParticleSystems()) ps->Play();
    playingParticles = true;
    StartSequence(SoundNextFrame());
}

// The one-frame wait gives the code that took the instance time to set muted after OnEnable has
// run.
engine::Sequence ImpactEffect::SoundNextFrame() {
    co_await engine::Wait::NextFrame();
    if (!muted) SoundManager::PlaySoundAt(impactSound, transform().position(), impactVolume);
    muted = false;
}

void ImpactEffect::PreDestroy() {
    muted = false;
    for (engine::ParticleSystem* ps : ParticleSystems()) ps->Stop(true);
    playingParticles = false;
    parent.Reset();
}

void ImpactEffect::OnLateFrame() {
    if (!parentToPlayer) return;
    engine::GameObject* p = parent.Get();
    bool alive = p != nullptr;
    // A parent without an IAttacker counts as alive for as long as it exists.
    if (alive)
        if (IAttacker* a = p->GetComponent<IAttacker>()) alive = !a->IsDead();
    if (alive) {
        transform().SetPosition(p->transform().position());
    } else if (playingParticles) {
        for (engine::ParticleSystem* ps : ParticleSystems()) ps->Stop();
        playingParticles = false;
    }
}
