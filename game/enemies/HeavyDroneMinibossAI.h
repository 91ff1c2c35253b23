#pragma once
// The heavy-drone mini-boss: a big gunship on a navigation agent over the flying area that keeps
// its distance from the player, always turning to face them, and attacks in one of three ways — a
// sweep of its guns across the player, a strafe (a dash sideways past the player, firing from the
// flank) or a volley of shells lobbed to land round the player. As its health falls it keeps
// closer and attacks sooner, its strafes run faster and denser, and the template's tuning makes
// its sweeps and volleys denser too. Its muzzles fire in turn, like the ordinary heavy drone's.
//
// Every attack shows before it hurts: the sweep's first quarter and the strafe's wind-up draw a
// warning line on the ground, the volley raises its rack and each shell marks its landing point;
// each attack has its sound, and the body leans into it.
//
// Remote calls received: "SyncedAttack" (Vec3 position, Quat orientation, int32 damage) and
// "SyncedVolleyAttack" (Vec3 position, Quat orientation, int32 damage, Vec3 landingPos).
#include <array>
#include <string>
#include <vector>

#include "content/ContentRefs.h"
#include "enemies/GeneralAI.h"
#include "physics/RaycastHit.h"

namespace engine {
struct Camera;
}
class HeavyDroneMinibossAIController;

class HeavyDroneMinibossAI : public GeneralAI {
public:
    static void RegisterRemoteCalls();
    static void Describe(engine::TypeBuilder<HeavyDroneMinibossAI>& t) {
        DescribeBody(t);
        t.Field("regularAttackPrefab", &HeavyDroneMinibossAI::regularAttackPrefab);
        t.Field("volleyAttackPrefab", &HeavyDroneMinibossAI::volleyAttackPrefab);
        t.Field("minSweepAttackDuration", &HeavyDroneMinibossAI::minSweepAttackDuration);
        t.Field("maxSweepAttackDuration", &HeavyDroneMinibossAI::maxSweepAttackDuration);
        t.Field("sweepAttackAngle", &HeavyDroneMinibossAI::sweepAttackAngle);
        t.Field("minSweepShots", &HeavyDroneMinibossAI::minSweepShots);
        t.Field("maxSweepShots", &HeavyDroneMinibossAI::maxSweepShots);
        t.Field("sweepShotDamage", &HeavyDroneMinibossAI::sweepShotDamage);
        t.Field("minVolleyAttackDuration", &HeavyDroneMinibossAI::minVolleyAttackDuration);
        t.Field("maxVolleyAttackDuration", &HeavyDroneMinibossAI::maxVolleyAttackDuration);
        t.Field("minVolleyShots", &HeavyDroneMinibossAI::minVolleyShots);
        t.Field("maxVolleyShots", &HeavyDroneMinibossAI::maxVolleyShots);
        t.Field("volleyShotDamage", &HeavyDroneMinibossAI::volleyShotDamage);
        t.Field("volleyRadius", &HeavyDroneMinibossAI::volleyRadius);
        t.Field("minStrafeShotsPerUnit", &HeavyDroneMinibossAI::minStrafeShotsPerUnit);
        t.Field("maxStrafeShotsPerUnit", &HeavyDroneMinibossAI::maxStrafeShotsPerUnit);
        t.Field("strafeShotDamage", &HeavyDroneMinibossAI::strafeShotDamage);
        t.Field("strafeWindUp", &HeavyDroneMinibossAI::strafeWindUp);
        t.Field("muzzles", &HeavyDroneMinibossAI::muzzles);
        t.Field("bossName", &HeavyDroneMinibossAI::bossName);
        t.Field("pose", &HeavyDroneMinibossAI::pose);
        t.Field("warningLine", &HeavyDroneMinibossAI::warningLine);
        t.Field("volleyRack", &HeavyDroneMinibossAI::volleyRack);
        t.Field("phaseDressing", &HeavyDroneMinibossAI::phaseDressing);
        t.Field("introSound", &HeavyDroneMinibossAI::introSound);
        t.Field("phaseSound", &HeavyDroneMinibossAI::phaseSound);
        t.Field("sweepSound", &HeavyDroneMinibossAI::sweepSound);
        t.Field("strafeSound", &HeavyDroneMinibossAI::strafeSound);
        t.Field("volleySound", &HeavyDroneMinibossAI::volleySound);
    }
    std::string_view TypeName() const override { return "HeavyDroneMinibossAI"; }

    static constexpr float kIntroDuration = 3.74f; // game seconds
    // Health percentages below which it reaches its second and third phase: damaged at half health,
    // at a quarter in overdrive (where its escalation is complete).
    static constexpr float kDamagedPercent = 50;
    static constexpr float kOverdrivePercent = 25;
    static constexpr float kWarningLength = 16; // units of ground line ahead of a sweep

    // ---- Tunables (the first of a min/max pair is the low-health value for durations, the
    // full-health value for counts and densities).
    engine::TemplateRef regularAttackPrefab; // sweep and strafe shots (an EnemyProjectile)
    engine::TemplateRef volleyAttackPrefab;  // volley shells (a VolleyProjectile)
    float minSweepAttackDuration = 2, maxSweepAttackDuration = 2; // game seconds
    float sweepAttackAngle = 80;                                  // degrees, half-width of the sweep
    int minSweepShots = 4, maxSweepShots = 4;
    int sweepShotDamage = 20;
    float minVolleyAttackDuration = 3, maxVolleyAttackDuration = 3; // game seconds
    int minVolleyShots = 12, maxVolleyShots = 12;
    int volleyShotDamage = 40;
    float volleyRadius = 5; // units round the player the shells land within
    float minStrafeShotsPerUnit = 0.2f, maxStrafeShotsPerUnit = 0.5f;
    int strafeShotDamage = 20;
    float strafeWindUp = 0.6f; // game seconds it leans and shows the strafe's line before it dashes
    std::vector<engine::Handle<engine::GameObject>> muzzles; // shot origins, used in turn
    std::string bossName = "GUNSHIP";
    // The model's pivot, leaned into each attack (banked for a strafe, nose down for a sweep, nose up
    // for a volley). Optional.
    engine::Handle<engine::GameObject> pose;
    // A ground line from the drone along where it is about to fire; its local +z is the line. Optional.
    engine::Handle<engine::GameObject> warningLine;
    // Shown while a volley is being lobbed (the raised, glowing rack). Optional.
    engine::Handle<engine::GameObject> volleyRack;
    // Element i is switched on from phase i + 1 (smoke at half health, fire in overdrive).
    std::vector<engine::Handle<engine::GameObject>> phaseDressing;
    engine::SoundRef introSound;
    engine::SoundRef phaseSound;
    engine::SoundRef sweepSound;
    engine::SoundRef strafeSound;
    engine::SoundRef volleySound;

    // ---- Run-time state.
    std::array<engine::RaycastHit, 10> raycastHitsArray{};
    std::vector<engine::RaycastHit> raycastHitsSorted =
        ReservedList<engine::RaycastHit>(std::tuple_size_v<decltype(raycastHitsArray)>);
    engine::Vec3 vecToTarget{0.0f};
    engine::Handle<SinglePlayerNetworkedPlayer> lastVolleyTarget;
    int muzzleIndex = 0;
    int phase = 0;       // 0, 1 (damaged), 2 (overdrive)
    int shotsFired = 0;  // every shot and shell, for inspection
    int attacksBegun = 0;
    float lean = 0;      // the pose's lean now, degrees (nose down positive)
    float bank = 0;      // the pose's bank now, degrees

    // Health as a percentage of startingHealth; shields do not count for this boss.
    float HealthPercentage() override;
    // (HealthPercentage - 25) / 75 clamped to [0, 1]: 1 at full health, 0 at a quarter or less.
    float HealthScale();
    float SweepAttackDuration();
    int SweepShots();
    float VolleyAttackDuration();
    int VolleyShots();
    float StrafeShotsPerUnit();
    // Game seconds of a strafe over `distance` units: (8 - 4p) times the agent's speed.
    float StrafeDuration(float distance);
    static int PhaseFor(float healthPercentage);

    void Idle();
    // Each starts its timed sequence and says whether it did; the volley always starts.
    bool SweepAttack(SinglePlayerNetworkedPlayer* targetPlayer);
    bool StrafeAttack(SinglePlayerNetworkedPlayer* targetPlayer);
    bool VolleyAttack(SinglePlayerNetworkedPlayer* targetPlayer);
    // A volley shell's landing point: within volleyRadius of the target, on walkable ground.
    engine::Vec3 GetTargetPos(SinglePlayerNetworkedPlayer* target);
    // Where a strafe past the target would end, or false when it cannot start.
    bool StrafeDestination(SinglePlayerNetworkedPlayer* target, engine::Vec3& destination);

    // The point it hovers at while it waits to attack: `distance` off the target on a bearing near
    // its own (as GetDistancePoint draws it), but kept where `view` shows it: the distance is cut to
    // the ground the picture shows on that bearing, and a bearing that shows less than
    // kNearestFight is turned toward the picture's long side. Without a view, GetDistancePoint's.
    bool GetViewedDistancePoint(engine::Transform* target, float distance, engine::Vec3& point,
                                const engine::Camera* view);
    // Units along `direction` from `from` that `view` shows the hovering body at, inside a margin.
    float ViewReach(const engine::Camera& view, engine::Vec3 from, engine::Vec3 direction, float most) const;
    static constexpr float kNearestFight = 6;     // units: it never closes in further to stay seen
    static constexpr float kViewMargin = 0.1f;    // of the picture's width and height, on each side
    static constexpr float kHoverHeight = 2.5f;   // units above its point where the body is drawn

    void SyncedAttack(engine::Vec3 position, engine::Quat orientation, int32_t damage);
    void SyncedVolleyAttack(engine::Vec3 position, engine::Quat orientation, int32_t damage, engine::Vec3 landingPos);

    // ---- Overrides of the body.
    void AIMovement() override;
    void SetUpUI() override;
    void EndIntro() override;
    void Die(const engine::NetPlayer& damager) override;
    void Damage(const engine::NetPlayer& damager, int damage, bool crit) override;
    engine::Sequence DoIntroStuffAsync() override;

protected:
    void OnStart() override;
    void OnLateFrame() override;

private:
    // Fires when `u` crosses the next mark (at most once a frame); marks start at 0.001, `step` apart.
    struct ShotSchedule {
        float mark = 0.001f;
        float step = 1;
        float previous = 0;
        bool Tick(float u);
    };
    engine::Sequence SweepAsync(engine::Handle<SinglePlayerNetworkedPlayer> target);
    engine::Sequence StrafeAsync(engine::Vec3 destination, engine::Quat facing);
    engine::Sequence VolleyAsync(engine::Handle<SinglePlayerNetworkedPlayer> target);
    // Fires one shot (or, for a volley, one shell to `landing`) from the next muzzle in turn.
    // With `convergence` > 0 the shot is turned to cross the body's line that many units ahead.
    void FireNextMuzzle(int damage, float convergence = 0);
    void FireVolleyShell(SinglePlayerNetworkedPlayer* target);
    void BeginMove();
    void EndMove();
    void Finished();
    void ShowWarning(engine::Vec3 from, engine::Vec3 direction, float length);
    void HideWarning();
    void SetRack(bool on);
    HeavyDroneMinibossAIController* minibossController();
    engine::Handle<HeavyDroneMinibossAIController> controller_;
    float leanGoal_ = 0, bankGoal_ = 0;
};
