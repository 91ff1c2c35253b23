#include "effects/ParticleScaler.h"

#include "core/GameObject.h"
#include "render/ParticleSystem.h"

void ParticleScaler::Describe(engine::TypeBuilder<ParticleScaler>& t) {
    t.Field("parentObject", &ParticleScaler::parentObject);
    t.Field("scaledParticles", &ParticleScaler::scaledParticles);
}

void ParticleScaler::OnCreate() {
    engine::GameObject* parent = parentObject.Get();
    if (!parent) return;
    const float scale = parent->transform().localScale().x;
    // A zero scale would make the rate infinite; such a character shows nothing anyway.
    if (scale == 0.0f) return;
    for (auto& h : scaledParticles)
        if (engine::ParticleSystem* ps = h.Get()) ps->rateOverDistanceMultiplier /= scale;
}
