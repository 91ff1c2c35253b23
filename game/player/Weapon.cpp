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

namespace {
float RatingT(int32_t rating) {
    return MathUtil::InverseLerp(static_cast<float>(Weapon::minStatValue), static_cast<float>(Weapon::maxStatValue),
                                 static_cast<float>(rating));
}
bool Has(std::span<const E_PERK> perks, E_PERK perk) { return std::find(perks.begin(), perks.end(), perk) != perks.end(); }
} // namespace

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

std::span<const E_PERK> Weapon::ActivePerks() const {
    if (perkSource) return const_cast<Weapon*>(this)->perkSource();
    if (owner) return owner->activePerks;
    return {};
}

int32_t Weapon::Damage() {
    if (damage >= 0) return damage;
    const int32_t b = MathUtil::RoundToInt(MathUtil::Lerp(minDamage, maxDamage, RatingT(damageStat)));
    int32_t v = b;
    if (HasOwner())
        for (E_PERK p : ActivePerks())
            if (p == E_PERK::DAMAGE) v += MathUtil::RoundToInt(0.2f * static_cast<float>(b));
    return damage = v;
}

float Weapon::AttackPeriod() {
    if (attackPeriod >= 0) return attackPeriod;
    float v = MathUtil::Lerp(maxAttackPeriod, minAttackPeriod, RatingT(fireRateStat));
    if (HasOwner()) {
        const auto perks = ActivePerks();
        for (E_PERK p : perks)
            if (p == E_PERK::FIRE_RATE) v *= 0.9f;
        if (Has(perks, E_PERK::DUAL_WIELD)) v *= 0.7f;
    }
    return attackPeriod = v;
}

float Weapon::Range() {
    if (range >= 0) return range;
    float v = MathUtil::Lerp(minRange, maxRange, RatingT(rangeStat));
    if (HasOwner())
        for (E_PERK p : ActivePerks())
            if (p == E_PERK::WEAPON_RANGE) v *= 1.25f;
    return range = v;
}

int32_t Weapon::Capacity() {
    if (capacity >= 0) return capacity;
    int32_t v = MathUtil::RoundToInt(MathUtil::Lerp(minCapacity, maxCapacity, RatingT(capacityStat)));
    if (HasOwner()) {
        const auto perks = ActivePerks();
        for (E_PERK p : perks)
            if (p == E_PERK::WEAPON_CAPACITY) v = MathUtil::RoundToInt(static_cast<float>(v) * 1.25f);
        if (Has(perks, E_PERK::DUAL_WIELD)) v *= 2;
    }
    return capacity = v;
}

float Weapon::ReloadPeriod() {
    if (reloadPeriod >= 0) return reloadPeriod;
    float v = MathUtil::Lerp(maxReloadPeriod, minReloadPeriod, RatingT(reloadSpeedStat));
    if (HasOwner()) {
        const auto perks = ActivePerks();
        for (E_PERK p : perks)
            if (p == E_PERK::RELOAD_SPEED) v *= 0.7f;
        if (Has(perks, E_PERK::DUAL_WIELD)) v *= 1.2f;
    }
    return reloadPeriod = v;
}

int32_t Weapon::SpreadShots() {
    if (spreadShots >= 0) return spreadShots;
    int32_t v = 1;
    if (HasOwner())
        for (E_PERK p : ActivePerks())
            if (p == E_PERK::WEAPON_SPREAD) v += 2;
    return spreadShots = v;
}

float Weapon::SpreadAngle() {
    if (spreadAngle >= 0) return spreadAngle;
    const int32_t shots = SpreadShots();
    float v = shots == 1 ? 0.0f
                         : MathUtil::Lerp(minSpreadAngle, maxSpreadAngle,
                                          MathUtil::InverseLerp(3, 9, static_cast<float>(shots)));
    if (HasOwner())
        for (E_PERK p : ActivePerks())
            if (p == E_PERK::WEAPON_CHOKE) v *= 0.7f;
    return spreadAngle = v;
}

float Weapon::CritProbability() {
    if (critProbability >= 0) return critProbability;
    float v = 0.03f;
    if (HasOwner())
        for (E_PERK p : ActivePerks())
            if (p == E_PERK::CRIT_PROBABILITY) v += 0.04f;
    return critProbability = v;
}

bool Weapon::Pierce() {
    if (pierce < 0) pierce = HasOwner() && Has(ActivePerks(), E_PERK::ENEMY_PIERCING) ? 1 : 0;
    return pierce != 0;
}

int32_t Weapon::Chain() {
    if (chain < 0) chain = HasOwner() && Has(ActivePerks(), E_PERK::ENEMY_CHAINING) ? 2 : 0;
    return chain;
}

bool Weapon::Ricochet() {
    if (ricochet < 0) ricochet = HasOwner() && Has(ActivePerks(), E_PERK::WALL_RICOCHET) ? 1 : 0;
    return ricochet != 0;
}

void Weapon::MarkAllPropertiesDirty() {
    damage = capacity = spreadShots = ricochet = pierce = chain = -1;
    attackPeriod = range = reloadPeriod = spreadAngle = critProbability = -1;
}

void Weapon::OnStart() {
    MarkAllPropertiesDirty();
    ammo = std::min(ammo, Capacity());
}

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
    ammo = 0;
    const auto now = static_cast<float>(engine::Time::time());
    reloadStartTime = now;
    reloadEndTime = now + ReloadPeriod();
    SoundManager::PlaySoundAt(reloadSound, transform().position(), 1.0f);
    Util::LogFormat("Reloading {}", gameObject().name());
}

float Weapon::ReloadFill() const {
    if (!reloading) return 0.0f;
    return MathUtil::InverseLerp(reloadStartTime, reloadEndTime, static_cast<float>(engine::Time::time()));
}

void Weapon::OnFrame() {
    if (reloading && engine::Time::time() > reloadEndTime) {
        Util::LogFormat("Finished reloading {}", gameObject().name());
        ammo = Capacity();
        reloading = false;
    }
}
