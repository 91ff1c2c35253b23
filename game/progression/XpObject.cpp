/*
 * Runs the experience orbs from drop to pickup. Spawn takes one from the pool, sets it down near
 * its source and adds it to allXP. OnFrame flies it and OnTriggerEnter watches for a touch; either
 * can call End, which credits the points and returns the orb to the pool. WaitForXP is a coroutine
 * that runs until that list is empty or the time limit passes.
 */
#include "progression/XpObject.h"

#include <algorithm>

#include "content/TemplateLibrary.h"
#include "core/GameObject.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "effects/EffectsManager.h"
#include "effects/ObjectPoolManager.h"
#include "math/Random.h"
#include "math/Rotation.h"
#include "progression/PerkManager.h"
#include "services/Util.h"

void XpObject::Describe(engine::TypeBuilder<XpObject>& t) {
    t.Field("interpCurve", &XpObject::interpCurve);
    t.Field("xpValue", &XpObject::xpValue);
}

std::vector<engine::Handle<XpObject>>& XpObject::allXP() {
    static std::vector<engine::Handle<XpObject>> list;
    return list;
}

XpObject* XpObject::Spawn(const engine::Transform* source, const engine::Transform* dest, int32_t value) {
    if (!source) return nullptr;
    engine::TemplateLibrary* library = engine::TemplateLibrary::Current();
    // The library keeps each template by path once loaded; this is the cached lookup.
    const engine::Template* prefab = library ? library->Load(kPrefabPath) : nullptr;
    if (!prefab) return nullptr;

    auto& random = engine::Random::Shared();
    const engine::Vec3 up(0, 1, 0);
    // Turning the forward axis about up gives a random level direction; the orb rests 0.1 to 1
    // unit that way and up to 0.1 higher.
    const engine::Vec3 away = engine::Rotation::AngleAxis(random.Range(0.0f, 360.0f), up) * engine::Vec3(0, 0, 1);
    const float distance = random.Range(0.1f, 1.0f);
    const float height = random.Range(0.0f, 0.1f);
    const engine::Vec3 rest = source->position() + away * distance + up * height;
    const engine::Quat spin = engine::Rotation::AngleAxis(random.Range(0.0f, 360.0f), up);

    engine::GameObject* obj = ObjectPoolManager::CreatePooled(prefab, rest, spin);
    XpObject* xp = obj ? obj->GetComponent<XpObject>() : nullptr;
    if (!xp) {
        if (obj) ObjectPoolManager::DestroyPooled(obj);
        engine::Log::Error(std::string(kPrefabPath) + ": template has no XpObject component");
        return nullptr;
    }
    // A pooled object may carry state from an earlier use, so flight, value and the collected flag
    // are set anew on each spawn.
    xp->flight.Begin(rest, dest);
    xp->xpValue = value;
    xp->collected_ = false;
    allXP().emplace_back(xp);
    return xp;
}

engine::Sequence XpObject::WaitForXP() {
    auto& list = allXP();
    const auto gone = [](const engine::Handle<XpObject>& h) { return !h; };
    // Clearing dead handles before the loop lets an empty list finish without waiting a frame.
    std::erase_if(list, gone);
    const double deadline = engine::Time::time() + kWaitForXPLimit;
    while (engine::Time::time() < deadline && !list.empty()) {
        co_await engine::Wait::NextFrame();
        // Orbs destroyed with their scene (not collected) must not hold the door until the deadline.
        std::erase_if(list, gone);
    }
    Util::LogFormat("WaitForXP done, num XP is {0}", list.size());
}

void XpObject::End() {
    // The flight's end and a touch can both lead here; the flag makes the second call do nothing,
    // so the points count once.
    if (collected_) return;
    collected_ = true;
    auto& list = allXP();
    const engine::Handle<XpObject> self(this);
    // Leaving the list is what lets WaitForXP finish, without relying on the pool to empty the
    // handle.
    std::erase_if(list, [&](const engine::Handle<XpObject>& h) { return h == self || !h; });
    if (PerkManager* pm = PerkManager::Instance()) pm->AddPerkXP(xpValue);
    const engine::Transform& t = transform();
    EffectsManager::DoEffect(E_EFFECT_TYPE::XP_GAIN, t.position(), t.rotation(), 0);
    // Comes last because the effect above still reads this object's transform.
    ObjectPoolManager::DestroyPooled(&gameObject());
}

void XpObject::OnFrame() {
    if (collected_) return;
    if (flight.Step(transform(), interpCurve, goToPlayer)) End();
}

void XpObject::OnTriggerEnter(engine::Collider& other) {
    if (collected_ || !DropFlight::TouchCollects(other)) return;
    ++DropFlight::touchCollections;
    End();
}
