#pragma once
// The end boss: a tank whose hull drives over the navigation mesh, forwards or backwards as needs
// less turning, and whose turret turns on its own to aim at the player. It fights in three health
// phases; as its health falls the turret turns faster, the basic volley grows, the waits shorten,
// it keeps closer, and its attack menu grows from two attacks (circle, basic) to five (strafe, ram,
// basic, circle, wasp minions). Anything it runs into while driving is crushed.
//
// Remote call received: "SyncedAttack" (Vec3 position, Quat orientation, int32 damage).
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "content/ContentRefs.h"
#include "enemies/GeneralAI.h"
#include "enemies/IEndBoss.h"
#include "enemies/ITriggerShimHandler.h"
#include "enemies/MinionPool.h"
#include "math/Curve.h"
#include "physics/RaycastHit.h"
#include "render/ParticleSystem.h"
#include "render/TrailRenderer.h"

class TankBossAIController;

class TankBossAI : public GeneralAI, public IEndBoss, public ITriggerShimHandler {
public:
    static void RegisterRemoteCalls();
    static void Describe(engine::TypeBuilder<TankBossAI>& t) {
        DescribeBody(t);
        t.Field("attackPrefab", &TankBossAI::attackPrefab);
        t.Field("attackDamage", &TankBossAI::attackDamage);
        t.Field("muzzle", &TankBossAI::muzzle);
        t.Field("turret", &TankBossAI::turret);
        t.Field("minStationaryShots", &TankBossAI::minStationaryShots);
        t.Field("maxStationaryShots", &TankBossAI::maxStationaryShots);
        t.Field("maxTurretSpeed", &TankBossAI::maxTurretSpeed);
        t.Field("minTurretSpeed", &TankBossAI::minTurretSpeed);
        t.Field("ramSpeed", &TankBossAI::ramSpeed);
        t.Field("ramWarnTime", &TankBossAI::ramWarnTime);
        t.Field("ramCurve", &TankBossAI::ramCurve);
        t.Field("strafeSpeed", &TankBossAI::strafeSpeed);
        t.Field("maxMinions", &TankBossAI::maxMinions);
        t.Field("dashParticles", &TankBossAI::dashParticles);
        t.Field("dashTrails", &TankBossAI::dashTrails);
        t.Field("summonBeacon", &TankBossAI::summonBeacon);
        t.Field("muzzleFlash", &TankBossAI::muzzleFlash);
        t.Field("chargeAttackSound", &TankBossAI::chargeAttackSound);
        t.Field("summonMinionSound", &TankBossAI::summonMinionSound);
        t.Field("shotSound", &TankBossAI::shotSound);
        t.Field("phaseSound", &TankBossAI::phaseSound);
        t.Field("introSound", &TankBossAI::introSound);
        t.Field("bossName", &TankBossAI::bossName);
        t.Field("phaseDressing", &TankBossAI::phaseDressing);
        t.Field("warningLine", &TankBossAI::warningLine);
    }
    std::string_view TypeName() const override { return "TankBossAI"; }

    static constexpr float kIntroDuration = 3.5f; // game seconds
    static constexpr float kBasicDuration = 3.0f;
    static constexpr float kCircleDuration = 3.0f;
    static constexpr int kCircleShots = 24;
    static constexpr float kStrafeWindUp = 1.0f;
    static constexpr float kStrafeUnitsPerShot = 5.0f;
    static constexpr float kRamReach = 50.0f;   // units looked ahead for a ram
    static constexpr float kRamMinReach = 6.0f; // units of navigable line a ram needs
    static constexpr int kCrushDamage = 1000;
    static constexpr float kMinionParkDepth = 200; // units below the tank its sleeping minions wait

    // ---- Tunables.
    engine::TemplateRef attackPrefab; // the shell every shot fires
    int attackDamage = 0;
    engine::Handle<engine::GameObject> muzzle; // where shells leave, and their direction
    engine::Handle<engine::GameObject> turret; // turned in world space
    int minStationaryShots = 3; // basic volley in phase 0
    int maxStationaryShots = 6; // basic volley in phase 2
    float maxTurretSpeed = 540; // degrees per second, phase 2
    float minTurretSpeed = 180; // degrees per second, phase 0
    float ramSpeed = 50;        // units per second, top speed of the ram
    float ramWarnTime = 2;      // game seconds of wind-up before the ram
    engine::Curve ramCurve = engine::Curve::EaseInOut(0, 0, 1, 1); // speed fraction over the ram's progress [0, 1]
    float strafeSpeed = 20;     // units per second, average over the strafe run
    int maxMinions = 12;        // most minions alive at once
    std::vector<engine::Handle<engine::ParticleSystem>> dashParticles;
    std::vector<engine::Handle<engine::TrailRenderer>> dashTrails;
    engine::Handle<engine::ParticleSystem> summonBeacon;
    engine::Handle<engine::ParticleSystem> muzzleFlash;
    engine::SoundRef chargeAttackSound;
    engine::SoundRef summonMinionSound;
    engine::SoundRef shotSound;  // each shell
    engine::SoundRef phaseSound; // each phase change
    engine::SoundRef introSound;
    std::string bossName = "SIEGE TANK";
    // Dressing shown from a phase on: element i is switched on in phase i + 1 (damage, flames).
    std::vector<engine::Handle<engine::GameObject>> phaseDressing;
    // A ground line drawn ahead along a coming strafe or ram; optional. Its local +z is the line.
    engine::Handle<engine::GameObject> warningLine;

    // ---- Run-time state.
    std::array<engine::RaycastHit, 10> raycastHitsArray{};
    std::vector<engine::RaycastHit> raycastHitsSorted =
        ReservedList<engine::RaycastHit>(std::tuple_size_v<decltype(raycastHitsArray)>);
    std::vector<engine::Handle<engine::GameObject>> minions;
    MinionPool minionPool; // the wasps it calls, made at set-up and reused
    float projectileSpeed = 1;
    int bossState = 0;
    int prevBossState = 0;
    engine::Quat turretRotBefore{1, 0, 0, 0};
    engine::Vec3 vecToTarget{0.0f};
    bool projectPlayerPosition = false;
    bool minionSpawnDir = false;
    int shotsFired = 0; // every shell, for inspection
    std::string currentAttack; // the attack under way ("" between attacks), for the report

    // Phase 0 at 70 % of starting health or more, 1 from 40 % to below 70 %, 2 below 40 %.
    static int BossStateFor(int health, int startingHealth);
    float BossStateParameter() const { return static_cast<float>(bossState) / 2.0f; }
    float TurretSpeed() const;
    // Shells of a strafe run of `distance` units: one per 5 units, at least one.
    static int StrafeShots(float distance);
    int RegularShots() const;
    // (HealthPercentage - 25) / 75 clamped to [0, 1]: how far it keeps off and how long it waits.
    float DistanceScale();

    // ---- IEndBoss.
    void UpdateBossState() override;
    int GetBossState() override { return bossState; }
    bool BossStateDidChange() override;

    // ---- ITriggerShimHandler: whatever it drives into is crushed.
    void OnColliderEnterTrigger(engine::Collider* other) override;
    void OnColliderExitTrigger(engine::Collider*) override {}

    // ---- Attacks; each ends by returning the controller to idle.
    void DoBasicAttack(SinglePlayerNetworkedPlayer* target);
    void DoCircleAttack();
    void DoStrafeAttack(SinglePlayerNetworkedPlayer* target);
    void DoRamAttack(SinglePlayerNetworkedPlayer* target);
    void DoMinionSpawn(SinglePlayerNetworkedPlayer* target);
    // Where a strafe run would end, or nothing when it cannot start (no target, blocked, no room).
    std::optional<engine::Vec3> StrafeDestination(SinglePlayerNetworkedPlayer* target);
    void RefreshMinionList();
    bool TrySpawnMinion(engine::Vec3 position, engine::Quat rotation);
    void Shoot();
    void SyncedAttack(engine::Vec3 position, engine::Quat orientation, int32_t damage);

    // ---- Overrides of the body.
    void SetUpUI() override;
    void EndIntro() override;
    void Die(const engine::NetPlayer& damager) override;
    void Damage(const engine::NetPlayer& damager, int damage, bool crit) override;
    void Animate(engine::Vec3 velocity, float angularVelocity) override;
    engine::Sequence DoIntroStuffAsync() override;

protected:
    void OnStart() override;

private:
    // Fires when `u` crosses the next mark (at most once a frame); marks start at 0.001, `step` apart.
    struct ShotSchedule {
        float mark = 0.001f;
        float step = 1;
        float previous = 0;
        bool Tick(float u);
    };
    engine::Sequence BasicAttack(engine::Handle<SinglePlayerNetworkedPlayer> target);
    engine::Sequence CircleAttack();
    engine::Sequence StrafeRun(engine::Vec3 destination, engine::Handle<SinglePlayerNetworkedPlayer> target);
    engine::Sequence RamAttack(engine::Quat hullGoal, engine::Quat turretGoal);
    engine::Sequence MinionCall(engine::Handle<SinglePlayerNetworkedPlayer> target);
    void ToIdle();
    void EndMove(engine::Vec3 at);
    void SetDash(bool on);
    void ShowWarning(engine::Vec3 from, engine::Vec3 to);
    void HideWarning();
    TankBossAIController* tankController();
    engine::Handle<TankBossAIController> tankAIController_;
};
