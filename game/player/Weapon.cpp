/*
 * Creates a weapon from its template and runs its ammunition cycle, with figures worked out from
 * the template's ratings and the active perks. The figures are computed together on first use and
 * kept until marked dirty, so a change of rating, perk or owner shows only after that. SpendAmmo
 * takes the rounds and starts a reload on the last one; the frame update ends the reload and
 * refills.
 */
#include "player/Weapon.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "content/TemplateLibrary.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "core/Time.h"
#include "effects/SoundManager.h"
#include "math/MathUtil.h"
#include "player/SinglePlayerNetworkedPlayer.h"
#include "progression/E_PERK.h"
#include "services/Util.h"
#include "session/PrefabFactory.h"

using engine::MathUtil;


void Weapon::Describe(engine::TypeBuilder<Weapon>& t) {
    t.Field("id", &Weapon::id);
    t.Field("muzzle", &Weapon::muzzle);
    t.Field("attackSound", &Weapon::attackSound);
    t.Field("attackVolume", &Weapon::attackVolume);
    t.Field("reloadSound", &Weapon::reloadSound);
    t.Field("aimYawCorrection", &Weapon::aimYawCorrection);
    t.Field("damageStat", &Weapon::damageStat);
    t.Field("fireRateStat", &Weapon::fireRateStat);
    t.Field("capacityStat", &Weapon::capacityStat);
    t.Field("reloadSpeedStat", &Weapon::reloadSpeedStat);
    t.Field("rangeStat", &Weapon::rangeStat);
    t.Field("ammo", &Weapon::ammo);
}

// Null when nothing was instantiated or the object has no Weapon component; in the second case the
// object is destroyed so it does not linger in the scene.
Weapon* Weapon::CreateWeapon(std::string_view weaponId) {
    const std::string path = fmt::format("Prefabs/SinglePlayer/Weapons/{}", weaponId);
    engine::GameObject* object = nullptr;
    if (PrefabFactory* factory = PrefabFactory::Instance()) {
        object = factory->CreateWeaponPrefab(weaponId);
    } else if (engine::TemplateLibrary* library = engine::TemplateLibrary::Current()) {
        // Without the level's factory (previews, tests) the weapon template is found by its id.
        object = library->Instantiate(path);
    }
    if (!object) return nullptr;
    Weapon* weapon = object->GetComponent<Weapon>();
    if (!weapon) {
        engine::Log::Error(fmt::format("{}: weapon template has no Weapon component", path));
        engine::Runtime::Destroy(object);
    }
    return weapon;
}

// perkSource wins over the owner's list. The owner's span views its live vector, so use it at once
// and do not keep it across a perk change.
std::span<const E_PERK> Weapon::ActivePerks() const {
    if (perkSource) return const_cast<Weapon*>(this)->perkSource();
    if (owner) return owner->activePerks;
    return {};
}

WeaponRatings Weapon::Ratings() const { return {damageStat, fireRateStat, capacityStat, reloadSpeedStat, rangeStat}; }

const WeaponStats& Weapon::Stats() {
    if (!statsValid_) {
        stats_ = WeaponStats::Compute(Ratings(), ActivePerks(), HasOwner());
        statsValid_ = true;
    }
    return stats_;
}

int32_t Weapon::Damage() { return Stats().damage; }
float Weapon::AttackPeriod() { return Stats().attackPeriod; }
float Weapon::Range() { return Stats().range; }
int32_t Weapon::Capacity() { return Stats().capacity; }
float Weapon::ReloadPeriod() { return Stats().reloadPeriod; }
int32_t Weapon::SpreadShots() { return Stats().spreadShots; }
float Weapon::SpreadAngle() { return Stats().spreadAngle; }
float Weapon::CritProbability() { return Stats().critProbability; }
bool Weapon::Pierce() { return Stats().pierce; }
int32_t Weapon::Chain() { return Stats().chain; }
bool Weapon::Ricochet() { return Stats().ricochet; }

void Weapon::MarkAllPropertiesDirty() { statsValid_ = false; }

void Weapon::OnStart() {
    MarkAllPropertiesDirty();
    // Only trims: a count below capacity is not topped up.
    ammo = std::min(ammo, Capacity());
}

// True when a round was taken, the last one included: from 1, ammo drops to 0, the reload starts
// and the shot still counts. An empty magazine returns false and starts no reload.
bool Weapon::SpendAmmo() {
    const int32_t cap = Capacity();
    if (ammo > cap) ammo = cap;
    if (ammo <= 0) {
        ammo = 0;
        return false;
    }
    ammo -= 1;
    if (ammo == 0) Reload(false);
    return true;
}

void Weapon::Reload(bool instant) {
    const int32_t cap = Capacity();
    if (ammo == cap) return;
    if (instant) {
        ammo = cap;
        return;
    }
    if (reloading) return;
    reloading = true;
    // Rounds left are given up, so SpendAmmo refuses until the reload ends: 5 of 12 becomes 0,
    // then 12.
    ammo = 0;
    const auto now = static_cast<float>(engine::Time::time());
    reloadStartTime = now;
    reloadEndTime = now + ReloadPeriod();
    SoundManager::PlaySoundAt(reloadSound, transform().position(), 1.0f);
    Util::LogFormat("Reloading {}", gameObject().name());
}

float Weapon::ReloadFill() const {
    if (!reloading) return 0.0f;
    // From 10 to 12, a time of 11.5 gives 0.75.
    return MathUtil::InverseLerp(reloadStartTime, reloadEndTime, static_cast<float>(engine::Time::time()));
}

void Weapon::OnFrame() {
    if (reloading && engine::Time::time() > reloadEndTime) {
        Util::LogFormat("Finished reloading {}", gameObject().name());
        // Capacity is read at the end, so one changed and marked dirty during the reload counts,
        // while the end time stays as set.
        ammo = Capacity();
        reloading = false;
    }
}
