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
    if (!f || f->gathered_) return;
    f->GatherFrom(character);
    f->gathered_ = true;
}

void HitFlash::Flash(engine::GameObject& character, bool crit) {
    HitFlash* f = character.GetComponent<HitFlash>();
    if (!f) return;
    Gather(character);
    f->until_ = engine::Time::time() + (crit ? kCritDuration : kDuration);
    f->Apply(1.0f);
}

// Every mesh of the tree, inactive parts included (as GetComponentsInChildren would find them).
void HitFlash::GatherFrom(const engine::GameObject& o) {
    for (size_t i = 0; i < o.componentCount() && meshCount_ < kMaxMeshes; ++i)
        if (engine::Component* c = o.component(i); c && c->IsAlive())
            if (auto* m = dynamic_cast<engine::MeshRenderer*>(c)) meshes_[meshCount_++] = m;
    for (size_t i = 0; i < o.childCount(); ++i)
        if (const engine::GameObject* c = o.child(i); c && c->IsAlive()) GatherFrom(*c);
}

void HitFlash::Apply(float amount) {
    for (size_t i = 0; i < meshCount_; ++i)
        if (engine::MeshRenderer* m = meshes_[i].Get()) m->flash = amount;
}

void HitFlash::OnFrame() {
    if (until_ <= 0.0 || engine::Time::time() < until_) return;
    until_ = 0.0;
    Apply(0.0f);
}

void HitFlash::OnDisable() {
    if (until_ > 0.0) Apply(0.0f);
    until_ = 0.0;
}
