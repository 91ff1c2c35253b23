#pragma once
// How the pilot plays with auto-fire on, one thumb on the movement stick: the character fires only
// while it stands still, so fighting is a rhythm of short stands and steps. A stand begins when a
// target is within reach and lasts kStand; a step along the brain's move (its strafe) follows for
// kStep. A dodge always moves at once. A stand whose gun has stayed off the target for kOffTarget
// after the turn (kTurn) ends early: the shots would go wide of an enemy that slipped aside, and a
// step followed by a fresh stand turns the gun onto it again.
#include "math/Types.h"

class OneThumbRhythm {
public:
    static constexpr double kStand = 1.1;      // game seconds standing to fire
    static constexpr double kStep = 0.35;      // game seconds stepping between stands
    static constexpr double kTurn = 0.3;       // game seconds a stand allows the gun to come round
    static constexpr double kOffTarget = 0.25; // game seconds off target (after the turn) that end a stand

    // The move for this frame: zero while standing, else `move`. `inReach`: a target auto-fire would
    // shoot is near enough; `dodge`: `move` steps out of something coming; `gunOnTarget`: the gun
    // faces the target.
    engine::Vec3 Move(double now, engine::Vec3 move, bool inReach, bool dodge, bool gunOnTarget);
    bool standing() const { return standing_; }

private:
    void StartStep(double now);

    bool standing_ = false;
    double phaseUntil_ = -1; // game time the current stand or step ends
    double offSince_ = -1;   // game time the gun went off target during this stand (-1: on target)
};
