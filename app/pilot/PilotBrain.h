#pragma once
// The pilot's decisions, from a PilotView to a PilotIntent, in this order of concern:
//   1. the perk panel: tap the slot whose perk ranks best in kPerkPreference (again every second
//      while the panel stays up);
//   2. an incoming projectile whose path passes within kDodgeWidth in the next kDodgeHorizon, or a
//      line an attack is about to sweep (a curled spider's roll, an eye bot's warning beam, a
//      charging turret's barrel, a wasp's charge line, each with its own reach and width): step across it, away from it
//      (the other way when a wall stops the step);
//   3. enemies in the room: aim and fire at the nearest (visible ones first; the one fought last
//      is kept while visible and in range unless another is kTargetStickiness nearer, and any new
//      pick is held for kTargetHold; one that took no harm is passed over for 2 * kNewAngleTime
//      while another can be shot) when it is in range and in the line of fire (or was, less than
//      kTriggerMemory ago; it still counts as in sight for the legs for kSightMemory) and the
//      magazine is not empty (after kSettleTime of fire that does no
//      harm, standing still so the body can settle its aim; the aim finger is lifted for a frame
//      when the target changes, so that the aim assist lets go of the old one); an immune one (a curled spider) is not
//      fired at, and another that can be hurt is picked before it. The stick is trimmed until the muzzle's
//      heading meets the target. After kHarmlessTime of fire that does no damage, walk a quarter
//      turn around that target for kNewAngleTime instead. Keep between kMinFightDistance and the
//      weapon's reach (walking the navigation mesh toward it while out of sight or too far,
//      sidestepping when stuck on the way, backing off when too near, save one behind cover and
//      not underfoot, which is walked around; strafing between, turning the other way when
//      blocked); with an empty magazine back away until the reload is done;
//   4. a lull with a short magazine (the room is clear, or the only target is a curled spider):
//      tap the reload button, so that the reload does not fall due in the middle of the next fight;
//   5. no enemies: walk over the resting orbs and health pickups, then through the open exit
//      (stepping aside for kSidestepTime whenever stuck).
// Over all of these, a volley whose shots will leave one point along headings known ahead (a
// leaping hamberder's landing ring, and that ring on its way out): in the way of one of them, step
// across to the nearest bearing clear of them all (back away when no gap is wide enough that near);
// clear, walk only toward or away from its centre until the shots are past.
// Health pickups come before enemies while health is below kLowHealth and none is close.
// Everything depends on the view alone (and on what the pilot itself did before), so the same game
// state gives the same decisions.
#include <array>

#include "navigation/NavPath.h"
#include "pilot/PilotIntent.h"
#include "pilot/PilotView.h"

class PilotBrain {
public:
    static constexpr float kMinFightDistance = 4.0f; // units
    static constexpr float kDodgeWidth = 1.6f;       // units either side of a projectile's path
    static constexpr float kDodgeHorizon = 6.0f;     // units ahead of a projectile
    static constexpr float kLowHealth = 0.4f;        // [0, 1]
    static constexpr float kRepath = 0.25f;          // game seconds between path queries
    static constexpr float kCornerReached = 0.5f;    // units: a path corner this near is passed
    static constexpr float kExitOvershoot = 2.0f;    // units past the exit the last stretch aims at
    static constexpr float kStrafeSwitch = 2.5f;     // game seconds per strafe direction
    static constexpr float kStuckTime = 0.75f;       // game seconds without progress that count as blocked
    static constexpr float kTapInterval = 1.0f;      // game seconds between taps on the perk panel
    static constexpr float kPanelSettle = 0.6f;      // game seconds the panel shows before the first tap
    static constexpr float kHarmlessTime = 5.0f;     // game seconds of fire without damage before moving
    static constexpr float kSettleTime = 1.5f;       // game seconds of harmless fire before standing to aim
    static constexpr float kNewAngleTime = 3.0f;     // game seconds spent walking to a new angle
    static constexpr float kSidestepTime = 0.5f;     // game seconds stepped aside when stuck out of a fight
    static constexpr float kTargetStickiness = 3.0f; // units nearer another must be to take over
    // Share of the muzzle's error folded into the trim each frame of kTrimFrame. Half this, the aim
    // caught up with the aim assist's lean a quarter second late after every turn and reload; from
    // 0.45 on, it overshoots the body's lagging turn and swings. Shorter frames take a share in
    // proportion (the same pace in game time); longer ones less in proportion, since the body's own
    // turn then covers most of the error within the frame.
    static constexpr float kTrimGain = 0.3f;
    static constexpr float kTrimFrame = 1.0f / 60.0f; // game seconds
    static constexpr float kMaxTrim = 0.8f;          // radians
    static constexpr float kTargetHold = 1.0f;       // game seconds a newly picked target is kept
    static constexpr float kSightMemory = 0.4f;      // game seconds a target just seen still counts as in sight
    static constexpr float kTriggerMemory = 0.15f;   // game seconds the trigger stays held after the line of fire closes

    static constexpr std::array<E_PERK, 17> kPerkPreference = {
        E_PERK::DAMAGE,          E_PERK::FIRE_RATE,        E_PERK::HEALTH_CAPACITY, E_PERK::SHIELD_CAPACITY,
        E_PERK::WEAPON_CAPACITY, E_PERK::RELOAD_SPEED,     E_PERK::HEALTH_LEECH,    E_PERK::SHIELD_REGEN,
        E_PERK::DUAL_WIELD,      E_PERK::CRIT_PROBABILITY, E_PERK::ENEMY_PIERCING,  E_PERK::WEAPON_RANGE,
        E_PERK::MOVEMENT_SPEED,  E_PERK::ENEMY_CHAINING,   E_PERK::WALL_RICOCHET,   E_PERK::WEAPON_SPREAD,
        E_PERK::WEAPON_CHOKE};

    PilotIntent Decide(const PilotView& view);

    // What held the trigger this frame, for the trace: a share of each per room tells where a slow
    // room's time went.
    enum class Why { None, Firing, Empty, Immune, Unseen, NewAngle, OutOfRange, Count };
    Why why() const { return why_; }

    // The slot (0..2) the preference picks among the offered ones, or -1 when all are empty.
    static int PreferredSlot(const std::array<E_PERK, 3>& slots);

private:
    engine::Vec3 Toward(const PilotView& view, engine::Vec3 goal);
    engine::Vec3 Dodge(const PilotView& view) const;
    void AvoidVolleys(const PilotView& view, PilotIntent& intent) const;
    void Fight(const PilotView& view, const PilotView::Enemy& target, PilotIntent& intent);
    engine::Vec3 TrimmedAim(const PilotView& view, const PilotView::Enemy& target, bool sameTarget);
    void TrackProgress(const PilotView& view, bool wantsToMove);
    void TopUp(const PilotView& view, PilotIntent& intent);

    engine::NavPath path_;
    engine::Vec3 pathGoal_{0.0f};
    double nextPath_ = -1;
    float strafeSign_ = 1;
    double nextStrafeSwitch_ = 0;
    engine::Vec3 progressAnchor_{0.0f};
    double progressSince_ = -1; // before the first move: no anchor yet
    bool blocked_ = false;
    double panelSince_ = -1;
    engine::Vec3 lastTarget_{0.0f};
    int lastTargetHealth_ = 0;
    float harmlessFiring_ = 0; // game seconds of fire at the target since it last took harm
    double lastFight_ = 0;
    bool firing_ = false;
    double newAngleUntil_ = -1;
    double nextTap_ = 0;
    double nextReloadTap_ = 0;
    double sidestepUntil_ = -1;
    engine::Vec3 shunned_{0.0f}; // where the last target that took no harm stood
    double shunUntil_ = -1;
    double lastSeen_ = -1; // when the target was last in the line of fire
    double targetHeldUntil_ = -1;
    engine::Vec3 angleGoal_{0.0f}; // where the walk to a new angle leads
    float angleSign_ = 1;
    Why why_ = Why::None;
    E_ENEMY_TYPE targetKind_ = E_ENEMY_TYPE::COUNT;
    float aimTrim_ = 0;    // radians the stick is turned off the target to bring the muzzle onto it
    double lastDecide_ = -1;
    float frameTime_ = 0;  // game seconds since the last decision (0: the first)
};
