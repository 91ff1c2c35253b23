/*
 * Places pooled health pickups and collects them. Spawn takes an instance from the pool and resets
 * it. From then on a pickup ends either when its flight reports arrival in OnFrame or when
 * OnTriggerEnter accepts a touch, and both paths lead to End. The collected_ flag, shared by all
 * three, makes the first one count and the later ones do nothing.
 */
#include "progression/HealthObject.h"

#include "content/TemplateLibrary.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Transform.h"
#include "effects/EffectsManager.h"
#include "effects/ObjectPoolManager.h"
#include "player/SinglePlayerNetworkedPlayer.h"
#include "progression/XpObject.h"

void HealthObject::Describe(engine::TypeBuilder<HealthObject>& t) {
    t.Field("interpCurve", &HealthObject::interpCurve);
    t.Field("healthValue", &HealthObject::healthValue);
}

HealthObject* HealthObject::Spawn(const engine::Transform* source, const engine::Transform* dest, int32_t value) {
    if (!source) return nullptr;
    engine::TemplateLibrary* library = engine::TemplateLibrary::Current();
    const engine::Template* prefab = library ? library->Load(kPrefabPath) : nullptr;
    if (!prefab) return nullptr;

    const engine::Vec3 rest = source->position();
    engine::GameObject* obj = ObjectPoolManager::CreatePooled(prefab, rest, engine::Quat(1, 0, 0, 0));
    HealthObject* pickup = obj ? obj->GetComponent<HealthObject>() : nullptr;
    if (!pickup) {
        // The object already came out of the pool, so it goes back before the failure is reported.
        if (obj) ObjectPoolManager::DestroyPooled(obj);
        engine::Log::Error(std::string(kPrefabPath) + ": template has no HealthObject component");
        return nullptr;
    }
    pickup->flight.Begin(rest, dest);
    pickup->healthValue = value;
    // A reused instance still has the flag set by its last End; left set, it would neither move
    // nor be collectable.
    pickup->collected_ = false;
    return pickup;
}

void HealthObject::End() {
    if (collected_) return;
    collected_ = true;
    // Without a local player the healing is skipped, but the effect and the return to the pool
    // still happen.
    if (SinglePlayerNetworkedPlayer* player = SinglePlayerNetworkedPlayer::myPlayer()) player->AddHealth(healthValue);
    const engine::Transform& t = transform();
    EffectsManager::DoEffect(E_EFFECT_TYPE::HEALTH_GAIN, t.position(), t.rotation(), 0);
    ObjectPoolManager::DestroyPooled(&gameObject());
}

void HealthObject::OnFrame() {
    if (collected_) return;
    if (flight.Step(transform(), interpCurve, XpObject::goToPlayer)) End();
}

void HealthObject::OnTriggerEnter(engine::Collider& other) {
    if (collected_ || !DropFlight::TouchCollects(other)) return;
    // Counts pickups collected by touch; those that end by arriving in OnFrame are not included.
    ++DropFlight::touchCollections;
    End();
}
