/*
 * Whitens a character's meshes and clears them once game time reaches until_. Flash sets the end
 * time and applies 1; OnFrame or OnDisable applies 0 and resets until_.
 */
#include "effects/HitFlash.h"

#include "core/GameObject.h"
#include "core/Time.h"
#include "render/BlobShadow.h"
#include "render/MeshRenderer.h"

void HitFlash::Dress(engine::GameObject& character, float shadowRadius) {
    engine::BlobShadow::Ensure(character, shadowRadius);
    if (!character.GetComponent<HitFlash>()) character.AddComponent<HitFlash>();
}

void HitFlash::Gather(engine::GameObject& character) {
    HitFlash* f = character.GetComponent<HitFlash>();
    // The search happens once, so meshes added to the character later are not whitened.
    if (!f || f->gathered_) return;
    std::vector<engine::MeshRenderer*> found;
    character.GetComponentsInChildren<engine::MeshRenderer>(found, true);
    for (engine::MeshRenderer* m : found) f->meshes_.emplace_back(m);
    f->gathered_ = true;
}

void HitFlash::Flash(engine::GameObject& character, bool crit) {
    HitFlash* f = character.GetComponent<HitFlash>();
    if (!f) return;
    Gather(character);
    // The end time is replaced, not extended: normal hits at 10.00 s and 10.05 s end the flash at
    // 10.13 s.
    f->until_ = engine::Time::time() + (crit ? kCritDuration : kDuration);
    f->Apply(1.0f);
}

void HitFlash::Apply(float amount) {
    for (const auto& h : meshes_)
        if (engine::MeshRenderer* m = h.Get()) m->flash = amount;
}

void HitFlash::OnFrame() {
    if (until_ <= 0.0 || engine::Time::time() < until_) return;
    until_ = 0.0;
    Apply(0.0f);
}

void HitFlash::OnDisable() {
    // Clears a flash cut short by disabling, so the meshes do not stay white.
    if (until_ > 0.0) Apply(0.0f);
    until_ = 0.0;
}
