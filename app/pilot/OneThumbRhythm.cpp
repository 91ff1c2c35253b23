/*
 * Alternates stands and steps on one deadline, phaseUntil_, whose meaning depends on standing_.
 */
#include "pilot/OneThumbRhythm.h"

void OneThumbRhythm::StartStep(double now) {
    standing_ = false;
    phaseUntil_ = now + kStep;
}

engine::Vec3 OneThumbRhythm::Move(double now, engine::Vec3 move, bool inReach, bool dodge, bool gunOnTarget) {
    if (dodge && move != engine::Vec3(0.0f)) {
        if (standing_) StartStep(now);
        return move;
    }
    if (!inReach) {
        standing_ = false;
        // A deadline already past makes the next frame in reach begin a stand at once.
        phaseUntil_ = -1;
        return move;
    }
    if (standing_) {
        // phaseUntil_ - kStand is when the stand began: one begun at 10.0 can end early from 10.55
        // (0.3 turning, 0.25 off target), else at 11.1.
        const bool turned = now >= phaseUntil_ - kStand + kTurn;
        if (gunOnTarget || !turned) offSince_ = -1;
        else if (offSince_ < 0) offSince_ = now;
        if (now >= phaseUntil_ || (offSince_ >= 0 && now - offSince_ >= kOffTarget)) StartStep(now);
    } else if (now >= phaseUntil_ || move == engine::Vec3(0.0f)) {
        standing_ = true;
        phaseUntil_ = now + kStand;
        offSince_ = -1;
    }
    return standing_ ? engine::Vec3(0.0f) : move;
}
