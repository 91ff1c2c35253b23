/*
 * Answers an animation event by playing the particle system of its foot type and a step sound.
 */
#include "effects/FootFallEffect.h"

#include "effects/SoundManager.h"
#include "render/ParticleSystem.h"

void FootFallEffect::Describe(engine::TypeBuilder<FootFallEffect>& t) {
    t.Field("footParticles", &FootFallEffect::footParticles);
    t.Field("footFall", &FootFallEffect::footFall);
}

void FootFallEffect::PlayFootEffect(int32_t footType) {
    if (footType < 0 || static_cast<size_t>(footType) >= footParticles.size()) return;
    engine::ParticleSystem* ps = footParticles[static_cast<size_t>(footType)].Get();
    // Returning here also skips the sound and the flip, so an empty slot leaves the alternation as
    // it was.
    if (!ps) return;
    ps->Play();
    if (footFall.size() == 2) SoundManager::PlaySoundAt(footFall[foot1 ? 0 : 1], transform().position(), kStepVolume);
    foot1 = !foot1;
}

bool FootFallEffect::OnAnimationEvent(const engine::AnimEventDef& event) {
    if (event.function != "PlayFootEffect") return false;
    PlayFootEffect(event.intParameter);
    return true;
}
