#pragma once
// The gun held in the character's hand: turns the weapon's five 1-100 ratings and the run's perks
// into firing statistics (WeaponStats), holds the magazine and runs the reload. The statistics are
// cached until MarkAllPropertiesDirty (called after every perk change).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "content/ContentRefs.h"
#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "core/InplaceFunction.h"
#include "player/WeaponStats.h"

namespace engine {
class GameObject;
}
class SinglePlayerNetworkedPlayer;
enum class E_PERK : int32_t; // the run's perks (progression)

class Weapon : public engine::Component {
public:
    static constexpr int32_t minStatValue = 1, maxStatValue = 100;
    static constexpr int32_t minDamage = 1, maxDamage = 100;
    static constexpr float minAttackPeriod = 0.05f, maxAttackPeriod = 0.5f; // game seconds
    static constexpr int32_t minCapacity = 1, maxCapacity = 120;            // rounds
    static constexpr float minReloadPeriod = 0.5f, maxReloadPeriod = 2.0f;  // game seconds
    static constexpr float minRange = 3.0f, maxRange = 20.0f;               // units
    static constexpr float minSpreadAngle = 35.0f, maxSpreadAngle = 80.0f;  // degrees
    static constexpr float critMultiplier = 2.5f;
    static constexpr float chainAttackRange = 6.0f; // units

    std::string id;                         // weapon identifier ("pistol_large")
    engine::Handle<engine::GameObject> muzzle; // where bullets leave from, along its forward
    engine::SoundRef attackSound;           // once per volley
    float attackVolume = 1.0f;              // [0, 1]
    engine::SoundRef reloadSound;           // as a timed reload begins
    float aimYawCorrection = 5.0f;          // degrees the body turns to bring the muzzle onto the aim
    // Ratings, meaningful in [1, 100].
    int32_t damageStat = 1, fireRateStat = 1, capacityStat = 1, reloadSpeedStat = 1, rangeStat = 1;

    int32_t ammo = 120; // rounds in the magazine
    // The character holding the weapon (set by the character); its perks drive the adjustments.
    SinglePlayerNetworkedPlayer* owner = nullptr;
    bool reloading = false;
    float reloadStartTime = 0, reloadEndTime = 0; // game seconds

    static void Describe(engine::TypeBuilder<Weapon>& t);
    std::string_view TypeName() const override { return "Weapon"; }

    // Overrides the owner's perks (tests, benchmarks, preview scenes): when set, it is the perk list
    // (pick order, repeats included) and the weapon counts as owned.
    engine::InplaceFunction<std::span<const E_PERK>()> perkSource;

    // An instance of the weapon template with that id from the level's factory (without a factory, the
    // template "Prefabs/SinglePlayer/Weapons/<id>") and its Weapon; nullptr when there is none.
    static Weapon* CreateWeapon(std::string_view id);

    // Statistics (see the table in the weapon design): rating t = InverseLerp(1, 100, rating), base
    // value, per matching perk in pick order, then the dual-wield factor.
    WeaponRatings Ratings() const;
    const WeaponStats& Stats();
    int32_t Damage();
    float AttackPeriod();  // game seconds between volleys
    float Range();         // units
    int32_t Capacity();    // rounds
    float ReloadPeriod();  // game seconds
    int32_t SpreadShots(); // bullets per volley
    float SpreadAngle();   // degrees either side of the aim
    float CritProbability(); // [0, 1]
    bool Pierce();
    int32_t Chain();       // chain jumps per bullet
    bool Ricochet();
    void MarkAllPropertiesDirty();

    // One round for a volley: false on an empty magazine. Emptying the magazine starts a reload.
    bool SpendAmmo();
    // instant: refill at once (room transitions). Timed: the magazine empties and refills after
    // ReloadPeriod(), unless a reload already runs. A full magazine does nothing either way.
    void Reload(bool instant);
    // [0, 1] progress of the running reload, 0 when none runs.
    float ReloadFill() const;
    // ui.SetAmmoFill(ammo, Capacity(), reload progress), for any display with that operation.
    template <typename UI> void UpdateAmmoUI(UI& ui) { ui.SetAmmoFill(ammo, Capacity(), ReloadFill()); }

    // The perks that apply: perkSource, else the owner's activePerks, else none.
    std::span<const E_PERK> ActivePerks() const;
    bool HasOwner() const { return owner != nullptr || static_cast<bool>(perkSource); }

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    WeaponStats stats_;
    bool statsValid_ = false;
};
