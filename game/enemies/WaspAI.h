#pragma once
// The wasp's body: a flyer that moves by itself over the flying area rather than along its
// navigation agent. It hops between points on a right-angled path, and when a clear charge line to
// the player exists it hovers in a defensive pose as a warning, then dashes along that line with its
// damage volume on. A boss can drop wasps in as minions that fly in from behind and above.
#include <array>
#include <vector>

#include "content/ContentRefs.h"
#include "enemies/GeneralAI.h"
#include "math/Curve.h"
#include "physics/Collider.h"
#include "render/TrailRenderer.h"

class WaspAI : public GeneralAI {
public:
    static void Describe(engine::TypeBuilder<WaspAI>& t) {
        DescribeBody(t);
        t.Field("damageTrigger", &WaspAI::damageTrigger);
        t.Field("contactTrigger", &WaspAI::contactTrigger);
        t.Field("attackTrails", &WaspAI::attackTrails);
        t.Field("attackSound", &WaspAI::attackSound);
        t.Field("warnSound", &WaspAI::warnSound);
        t.Field("minionSpawnHeightCurve", &WaspAI::minionSpawnHeightCurve);
        t.Field("warnVisual", &WaspAI::warnVisual);
        t.Field("chargeLine", &WaspAI::chargeLine);
    }
    std::string_view TypeName() const override { return "WaspAI"; }

    // The fly-in of a minion: how far behind and how high it starts, and its game seconds (the
    // flight, then a pause before it joins the fight).
    static constexpr float kMinionBack = 30.0f;
    static constexpr float kMinionHeight = 10.0f;
    static constexpr float kMinionFlight = 1.0f;
    static constexpr float kMinionPause = 1.0f;
    // Units: the longest charge, and the length of a wander hop's probe.
    static constexpr float kChargeLength = 15.0f;
    static constexpr float kHopLength = 7.0f;

    // ---- Tunables.
    engine::Handle<engine::Collider> damageTrigger;  // on during a charge
    engine::Handle<engine::Collider> contactTrigger; // on otherwise
    std::vector<engine::Handle<engine::TrailRenderer>> attackTrails; // emit during a charge
    engine::SoundRef attackSound; // a charge starts
    engine::SoundRef warnSound;   // the defensive hover before a charge
    engine::Curve minionSpawnHeightCurve; // height fraction [0, 1] over the fly-in's time fraction
    engine::Handle<engine::GameObject> warnVisual; // shown during the defensive hover
    // A strip on the ground along the coming charge, shown during the hover: a unit long along its
    // local z, centred; stretched and turned to the line.
    engine::Handle<engine::GameObject> chargeLine;

    // ---- Run-time state.
    engine::Vec3 targetPosition{0.0f}; // where it is heading
    bool moveToTarget = false;
    bool pointToTarget = false;
    bool flyingIn = false; // during the minion fly-in
    bool warning = false;  // the defensive hover is showing
    engine::Vec3 nextWanderDirection{0, 0, 1};
    engine::Vec3 vecToTarget{0.0f};
    engine::Quat rotToTarget{1, 0, 0, 0};
    std::array<int, 3> choices{1, 2, 3};        // quarter turns of the wander path
    std::array<float, 3> weights{5.0f, 1.0f, 5.0f}; // a reversal a fifth as often as either turn

    // With a player: a charge line toward it (true when usable). Without one, or when the line is
    // under a unit long and tries remain: a wander hop (false).
    bool SetNextTarget(SinglePlayerNetworkedPlayer* targetPlayer, int tries);
    bool AtTarget();
    void Idle();
    void WarnAttack();
    void Attack();
    // Drops the wasp in as a minion: the controller takes it to "minionSpawn", which flies it in
    // from kMinionBack behind (against its facing) and kMinionHeight above where it stands now.
    // Call once the wasp is placed and turned toward the fight.
    void TriggerMinionSpawn();
    void DoMinionSpawn();
    void AIMovement() override;

protected:
    void OnStart() override;

private:
    engine::Sequence MinionSpawn();
    void SetTriggers(bool charging);
    void SetTrails(bool emitting);
    void ShowWarning(bool shown);
};
