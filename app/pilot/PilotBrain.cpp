#include "pilot/PilotBrain.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "session/E_NAV_GROUP.h"
#include "session/NavMeshHandler.h"

namespace {

using engine::Vec3;

Vec3 Flat(Vec3 v) {
    return Vec3(v.x, 0.0f, v.z);
}

float Length(Vec3 v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

Vec3 Unit(Vec3 v) {
    v = Flat(v);
    const float len = Length(v);
    return len > 1e-4f ? v / len : Vec3(0.0f);
}

float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.z * b.z;
}

// The nearest enemy in the line of fire, else the nearest of all (enemies come sorted by distance):
// one that can be shot beats one behind cover, which may sit where no path leads. The one fought
// last (found near where it last stood) is kept while it stays in the line of fire and in range,
// unless another is much nearer: swinging the aim between two at about the same distance wastes
// the turn and most of the shots.
// One shunned (shots at it did no harm a moment ago) is taken only when no other can be shot, and
// the one fought last is let go once it curls up while another can be hurt.
const PilotView::Enemy& PickTarget(const PilotView& view, Vec3 last, float stickiness, const Vec3* shunned) {
    const PilotView::Enemy* nearest = nullptr;
    for (int pass = 0; pass < 2 && !nearest; ++pass) {
        for (int i = 0; i < view.enemyCount && !nearest; ++i) {
            const PilotView::Enemy& e = view.enemies[static_cast<size_t>(i)];
            // Shots at an immune one (a curled spider) are wasted while another can be hit.
            if (e.visible && (pass == 1 || ((!shunned || Length(e.position - *shunned) >= 1.0f) && !e.immune)))
                nearest = &e;
        }
    }
    if (nearest && shunned && Length(nearest->position - *shunned) >= 1.0f) return *nearest;
    if (!nearest) return view.enemies[0];
    for (int i = 0; i < view.enemyCount; ++i) {
        const PilotView::Enemy& e = view.enemies[static_cast<size_t>(i)];
        if (e.visible && e.distance <= view.range && Length(e.position - last) < 1.0f &&
            e.distance < nearest->distance + stickiness && (!e.immune || nearest->immune))
            return e;
    }
    return *nearest;
}

bool IsBoss(E_ENEMY_TYPE kind) {
    return kind == E_ENEMY_TYPE::TANK_BOSS || kind == E_ENEMY_TYPE::HAMBERDER_MINIBOSS ||
           kind == E_ENEMY_TYPE::HEAVY_DRONE_MINIBOSS;
}

const PilotView::Pickup* NearestPickup(const PilotView& view, bool healthOnly) {
    const PilotView::Pickup* best = nullptr;
    float bestDistance = 0;
    for (int i = 0; i < view.pickupCount; ++i) {
        const PilotView::Pickup& p = view.pickups[static_cast<size_t>(i)];
        if (healthOnly && !p.health) continue;
        const float d = Length(p.position - view.position);
        if (!best || d < bestDistance) {
            best = &p;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace

int PilotBrain::PreferredSlot(const std::array<E_PERK, 3>& slots) {
    int best = -1;
    size_t bestRank = kPerkPreference.size() + 1;
    for (int i = 0; i < 3; ++i) {
        const E_PERK perk = slots[static_cast<size_t>(i)];
        if (perk == E_PERK::COUNT) continue;
        const auto it = std::find(kPerkPreference.begin(), kPerkPreference.end(), perk);
        const size_t rank = static_cast<size_t>(it - kPerkPreference.begin()); // unranked: size()
        if (rank < bestRank) {
            best = i;
            bestRank = rank;
        }
    }
    return best;
}

PilotIntent PilotBrain::Decide(const PilotView& view) {
    PilotIntent intent;
    why_ = Why::None;
    frameTime_ = lastDecide_ >= 0 ? static_cast<float>(std::clamp(view.time - lastDecide_, 0.0, 0.1)) : 0.0f;
    lastDecide_ = view.time;
    if (view.perkPanel) {
        if (panelSince_ < 0) panelSince_ = view.time;
        const int slot = PreferredSlot(view.perkSlots);
        if (view.time - panelSince_ >= kPanelSettle && view.time >= nextTap_ && slot >= 0 &&
            view.perkButtonKnown[static_cast<size_t>(slot)]) {
            intent.tap = true;
            intent.tapPoint = view.perkButtons[static_cast<size_t>(slot)];
            nextTap_ = view.time + kTapInterval;
        }
        return intent;
    }
    panelSince_ = -1;
    if (!view.alive || !view.inRoom || view.movementLocked || view.transitioning) {
        progressAnchor_ = view.position;
        progressSince_ = view.time;
        return intent;
    }

    if (view.enemyCount > 0) {
        const PilotView::Pickup* health = view.health < kLowHealth ? NearestPickup(view, true) : nullptr;
        // A target is held for a moment once picked: choices that flicker with the line of fire
        // would send the legs two ways on alternate frames and get nowhere.
        const PilotView::Enemy* target = nullptr;
        if (view.time < targetHeldUntil_)
            for (int i = 0; i < view.enemyCount && !target; ++i)
                if (Length(view.enemies[static_cast<size_t>(i)].position - lastTarget_) < 1.0f)
                    target = &view.enemies[static_cast<size_t>(i)];
        if (!target) {
            target = &PickTarget(view, lastTarget_, kTargetStickiness, view.time < shunUntil_ ? &shunned_ : nullptr);
            if (Length(target->position - lastTarget_) >= 1.0f) targetHeldUntil_ = view.time + kTargetHold;
        }
        targetKind_ = target->kind;
        Fight(view, *target, intent);
        if (health) intent.move = Toward(view, health->position);
    } else if (const PilotView::Pickup* pickup = view.orbsFlying ? nullptr : NearestPickup(view, false)) {
        intent.move = Toward(view, pickup->position);
    } else if (view.exitOpen) {
        // The door's trigger sits in the doorway, at the edge of the walkable floor: the path leads
        // up to it and the last stretch is walked straight out, into the trigger.
        const Vec3 beyond = view.exitPosition + view.exitOutward * kExitOvershoot;
        intent.move = Length(view.exitPosition - view.position) < kExitOvershoot
                          ? Unit(beyond - view.position)
                          : Toward(view, view.exitPosition);
    }
    TopUp(view, intent);
    // Stuck on the way to a pickup or the exit (something the mesh does not know stands in the way):
    // step aside for a moment before heading on.
    if (view.enemyCount == 0 && view.time < sidestepUntil_ && intent.move != Vec3(0.0f))
        intent.move = Vec3(-intent.move.z, 0.0f, intent.move.x) * strafeSign_;
    // Out of the way of what is coming; a wall on that side turns the step the other way.
    if (const Vec3 dodge = Dodge(view); dodge != Vec3(0.0f)) {
        intent.move = blocked_ ? -dodge : dodge;
        intent.dodge = true;
    }
    // A volley's shots all leave one point along headings known ahead: stand between two of them.
    AvoidVolleys(view, intent);
    TrackProgress(view, intent.move != Vec3(0.0f));
    return intent;
}

Vec3 PilotBrain::Toward(const PilotView& view, Vec3 goal) {
    if (view.time >= nextPath_ || Length(goal - pathGoal_) > 1.0f) {
        pathGoal_ = goal;
        nextPath_ = view.time + kRepath;
        if (!NavMeshHandler::CalculatePath(view.position, goal, path_, E_NAV_GROUP::SMALL)) path_.Clear();
    }
    // The first corner is where the path started; the next one still ahead leads the way (the path
    // is fresh enough that no corner behind is taken for one ahead).
    const std::span<const Vec3> corners = path_.Corners();
    for (size_t i = 1; i < corners.size(); ++i)
        if (Length(corners[i] - view.position) > kCornerReached) return Unit(corners[i] - view.position);
    return Unit(goal - view.position);
}

Vec3 PilotBrain::Dodge(const PilotView& view) const {
    const PilotView::Projectile* threat = nullptr;
    float threatAlong = 1e9f;
    Vec3 lateral(0.0f);
    for (int i = 0; i < view.projectileCount; ++i) {
        const PilotView::Projectile& p = view.projectiles[static_cast<size_t>(i)];
        const Vec3 rel = Flat(view.position - p.position);
        const float along = Dot(rel, p.direction);
        const float reach = p.reach > 0 ? p.reach : kDodgeHorizon;
        if (along < 0 || along >= reach || along >= threatAlong) continue;
        const Vec3 side = rel - p.direction * along;
        if (Length(side) >= (p.width > 0 ? p.width : kDodgeWidth)) continue;
        threat = &p;
        threatAlong = along;
        lateral = side;
    }
    if (!threat) return Vec3(0.0f);
    // Dead ahead: either side will do; take the current strafe side so the choice is stable.
    if (Length(lateral) < 0.05f) return Vec3(-threat->direction.z, 0.0f, threat->direction.x) * strafeSign_;
    return Unit(lateral);
}

void PilotBrain::AvoidVolleys(const PilotView& view, PilotIntent& intent) const {
    constexpr float kPi = 3.14159265f;
    constexpr float kTurn = 2.0f * kPi;
    const auto wrap = [](float a) { return std::remainder(a, kTurn); };
    const auto past = [](float a) { return std::fmod(std::fmod(a, kTurn) + kTurn, kTurn); }; // into [0, 2 pi)
    const PilotView::Volley* near = nullptr; // the nearest one within reach, none of them in the way
    for (int i = 0; i < view.volleyCount; ++i) {
        const PilotView::Volley& v = view.volleys[static_cast<size_t>(i)];
        const Vec3 rel = Flat(view.position - v.centre);
        const float d = Length(rel);
        // Out of reach, or the shots already past (a ring on its way out).
        if (v.count <= 0 || d >= v.reach || d < v.passed - v.width) continue;
        const auto line = std::span<const float>(v.headings.data(), static_cast<size_t>(v.count));
        if (d < 0.3f) {
            // Right at the centre: out between the first two headings.
            const float a = line[0] + kPi / static_cast<float>(v.count);
            intent.move = Vec3(std::sin(a), 0.0f, std::cos(a));
            intent.dodge = true;
            return;
        }
        // The character's bearing from the centre, and how far off a shot's heading still hits it.
        const float b = std::atan2(rel.x, rel.z);
        const float w = std::atan2(v.width, d);
        bool danger = false;
        for (const float h : line) danger = danger || std::abs(wrap(h - b)) < w;
        if (!danger) {
            if (!near || d < Length(Flat(view.position - near->centre))) near = &v;
            continue;
        }
        const Vec3 radial = rel / d;
        // The nearest bearing clear of every heading: within a gap between two neighbouring
        // headings (the gap past the last one runs round to the first), w inside either edge.
        float best = 1e9f;
        for (const float h0 : line) {
            float gap = kTurn; // to the next heading on, as an angle past h0
            for (const float h1 : line)
                if (const float a = past(h1 - h0); a > 1e-4f && a < gap) gap = a;
            if (gap <= 2.0f * w) continue; // too narrow at this distance
            const float turn = wrap(h0 + std::clamp(past(b - h0), w, gap - w) - b);
            if (std::abs(turn) < std::abs(best)) best = turn;
        }
        // No gap wide enough this near: back away, where the gaps widen. Else across, the way the
        // bearing grows or shrinks; a wall there turns the step the other way.
        const Vec3 across = Vec3(radial.z, 0.0f, -radial.x) * (best >= 0 ? 1.0f : -1.0f);
        intent.move = best > 1e8f ? radial : blocked_ ? -across : across;
        intent.dodge = true;
        return;
    }
    // Clear of the shots to come: walk only toward or away from the centre, so as not to walk into
    // one of them (unless a shot already on its way is being dodged).
    if (!near || intent.dodge) return;
    const Vec3 radial = Unit(view.position - near->centre);
    intent.move = radial * Dot(intent.move, radial);
}

void PilotBrain::Fight(const PilotView& view, const PilotView::Enemy& target, PilotIntent& intent) {
    const Vec3 toTarget = Unit(target.position - view.position);
    const float reach = view.range * 0.85f;
    const float desired = std::clamp(reach * 0.7f, kMinFightDistance + 1.0f, 9.0f);
    const bool empty = view.ammo <= 0 || view.reloading;
    // Shots that do no harm for a while (cover the line of fire misses, a shielded front, a gun
    // raised by a crate at the elbow) mean a new angle. Only time spent firing counts, and a line of
    // fire that comes and goes does not restart the count: only a hit or another target does.
    const bool sameTarget = Length(target.position - lastTarget_) < 2.0f;
    if (!sameTarget || target.health < lastTargetHealth_) harmlessFiring_ = 0;
    else if (firing_) harmlessFiring_ += static_cast<float>(std::clamp(view.time - lastFight_, 0.0, 0.1));
    lastFight_ = view.time;
    lastTarget_ = target.position;
    lastTargetHealth_ = target.health;
    if (harmlessFiring_ >= kHarmlessTime) {
        harmlessFiring_ = 0;
        newAngleUntil_ = view.time + kNewAngleTime;
        // The new angle: a quarter turn around the target at fighting distance, the other way each
        // time, so that cover next to it stops being between the two.
        angleSign_ = -angleSign_;
        const Vec3 away = Unit(view.position - target.position);
        const Vec3 side = Vec3(-away.z, 0.0f, away.x) * angleSign_;
        angleGoal_ = target.position + Unit(away + side * 2.0f) * std::max(kMinFightDistance + 2.0f, target.distance);
        shunned_ = target.position;
        shunUntil_ = view.time + 2.0 * kNewAngleTime;
    }
    // Sight is remembered for a moment: a line of fire that flickers at the edge of cover (the
    // muzzle swings as the character turns and steps) would otherwise lift and land the aim finger
    // every other frame, so that it never fires, and swap backing off for closing in just as often.
    if (target.visible && sameTarget) lastSeen_ = view.time;
    else if (!sameTarget) lastSeen_ = target.visible ? view.time : -1.0;
    const bool seen = target.visible || (lastSeen_ >= 0 && view.time - lastSeen_ < kSightMemory);
    // The walk to a new angle is for the target that took no harm; another one is fought at once.
    const bool newAngle = view.time < newAngleUntil_ && Length(target.position - shunned_) < 1.0f;
    const bool visible = seen && !newAngle;
    // A new target while the trigger is held: lift the thumb for a frame first. The aim assist
    // holds on to the enemy it locked while the stick stays down, and would keep bending the aim
    // toward the old one (seven shots in ten in the moment after a switch went wide).
    if (!sameTarget && firing_) aimTrim_ = 0;
    // The trigger lets go sooner than the legs forget: shots into the cover a target stepped behind
    // hit nothing (three in four of them) and only bring the reload nearer.
    else if (visible && target.distance <= view.range && !empty && !target.immune &&
             (target.visible || view.time - lastSeen_ < kTriggerMemory))
        intent.aim = TrimmedAim(view, target, sameTarget);
    else aimTrim_ = 0;
    firing_ = intent.aim != Vec3(0.0f);
    why_ = firing_ ? Why::Firing
           : empty ? Why::Empty
           : target.immune ? Why::Immune
           : newAngle ? Why::NewAngle
           : !seen ? Why::Unseen
                   : Why::OutOfRange;

    if (view.time >= nextStrafeSwitch_) {
        strafeSign_ = -strafeSign_;
        nextStrafeSwitch_ = view.time + kStrafeSwitch;
    }
    const Vec3 strafe = Vec3(-toTarget.z, 0.0f, toTarget.x) * strafeSign_;
    // A near target behind cover is walked around rather than backed off from: backing off past
    // kMinFightDistance and walking back in to find it would take turns for ever. One almost
    // underfoot is backed off from all the same (the line of fire starts inside it and reads as
    // blocked).
    // A boss's hull is wide: near it the line of fire starts inside it and reads as blocked, and
    // walking on toward it only presses against it, so one this near is always backed off from.
    const bool tooClose =
        target.distance < kMinFightDistance &&
        (visible || target.distance < 0.5f * kMinFightDistance || IsBoss(target.kind));
    if (empty || tooClose) {
        // Back off; a wall behind turns the retreat into a sidestep.
        intent.move = blocked_ ? strafe : -toTarget;
    } else if (newAngle) {
        intent.move = blocked_ ? strafe : Toward(view, angleGoal_);
    } else if (!visible || target.distance > reach) {
        // Stuck on the way (the mesh leads into something it does not know of): sidestep instead.
        intent.move = blocked_ ? strafe : Toward(view, target.position);
    } else {
        const float pull = std::clamp((target.distance - desired) / desired, -1.0f, 1.0f);
        intent.move = Unit(strafe + toTarget * pull);
    }
    // Shots that keep missing a target in the line of fire come from a body that never settles: it
    // leans toward where the legs walk and lags the turns a wall forces on them (a near target
    // against a wall had the pilot backing, sidestepping and missing for a quarter of a minute).
    // Standing still lets the muzzle come onto the target; a dodge still moves it.
    if (firing_ && harmlessFiring_ >= kSettleTime && !empty) intent.move = Vec3(0.0f);
}

Vec3 PilotBrain::TrimmedAim(const PilotView& view, const PilotView::Enemy& target, bool sameTarget) {
    // Where the stick points is not where the shots go: the muzzle sits off the body's centre, the
    // body lags the stick and leans toward the way the legs walk. Steer by what the muzzle does:
    // the angle from its heading to the target is folded into a trim on the stick, a little each
    // frame, so the shots converge on the target whatever the lean.
    if (!sameTarget) aimTrim_ = 0;
    const Vec3 fromMuzzle = Unit(target.position - view.muzzle);
    const Vec3 toTarget = Unit(target.position - view.position);
    if (fromMuzzle != Vec3(0.0f) && Length(target.position - view.muzzle) > 0.5f) {
        const float cross = view.muzzleForward.z * fromMuzzle.x - view.muzzleForward.x * fromMuzzle.z;
        const float error = std::atan2(cross, Dot(view.muzzleForward, fromMuzzle));
        // (Frame times a rounding away from kTrimFrame count as that.)
        float frames = frameTime_ > 0 ? frameTime_ / kTrimFrame : 1.0f;
        if (std::abs(frames - 1.0f) < 0.01f) frames = 1.0f;
        const float gain = kTrimGain * std::min(frames, 1.0f / frames);
        aimTrim_ = std::clamp(aimTrim_ + gain * error, -kMaxTrim, kMaxTrim);
    }
    // Turn the direction to the target by the trim (about the vertical, the same sense as error).
    const Vec3 base = fromMuzzle != Vec3(0.0f) ? fromMuzzle : toTarget;
    const float c = std::cos(aimTrim_), s = std::sin(aimTrim_);
    return Unit(Vec3(base.x * c + base.z * s, 0.0f, -base.x * s + base.z * c));
}

void PilotBrain::TopUp(const PilotView& view, PilotIntent& intent) {
    // A reload empties the magazine and takes its full time whatever is left in it, so it is only
    // worth it with nothing to shoot for a while.
    if (!view.reloadButtonKnown || view.reloading || view.ammo >= view.capacity || intent.aim != Vec3(0.0f) ||
        view.time < nextReloadTap_)
        return;
    // A curled spider is immune for seconds on end: time enough for a whole reload. (A boss may be
    // immune for a moment only; a target out of sight or reach may be back at once.)
    const bool lull = view.enemyCount == 0 || (why_ == Why::Immune && !IsBoss(targetKind_));
    if (!lull) return;
    intent.tap = true;
    intent.tapPoint = view.reloadButton;
    nextReloadTap_ = view.time + kTapInterval;
}

void PilotBrain::TrackProgress(const PilotView& view, bool wantsToMove) {
    if (!wantsToMove || progressSince_ < 0 || Length(view.position - progressAnchor_) > 0.3f) {
        progressAnchor_ = view.position;
        progressSince_ = view.time;
        blocked_ = false;
        return;
    }
    if (view.time - progressSince_ >= kStuckTime) {
        // Stuck: try the other side and take a fresh path.
        blocked_ = true;
        sidestepUntil_ = view.time + kSidestepTime;
        strafeSign_ = -strafeSign_;
        nextStrafeSwitch_ = view.time + kStrafeSwitch;
        nextPath_ = view.time;
        progressSince_ = view.time;
    }
}
