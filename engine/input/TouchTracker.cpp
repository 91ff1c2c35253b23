/*
 * Keeps one record per finger and reduces its contacts to a single phase per frame. The cycle is
 * BeginFrame, then contact calls, then EndFrame. Contact calls change only positions and flags;
 * EndFrame picks the phase and marks reported lifts finished, and the next BeginFrame erases them.
 * A landing made outside that window would have its began flag cleared before being reported.
 */
#include "input/TouchTracker.h"

#include <algorithm>

namespace engine {

TouchTracker::TouchTracker() {
    // Down caps both lists at kMaxFingers, so they never outgrow this allocation.
    fingers_.reserve(kMaxFingers);
    pending_.reserve(kMaxFingers);
}

TouchTracker::Finger* TouchTracker::FindLive(int32_t fingerId) {
    for (Finger& f : fingers_)
        if (f.id == fingerId && !f.finished) return &f;
    return nullptr;
}

const TouchTracker::Finger* TouchTracker::FindLive(int32_t fingerId) const {
    for (const Finger& f : fingers_)
        if (f.id == fingerId && !f.finished) return &f;
    return nullptr;
}

bool TouchTracker::IsDown(int32_t fingerId) const {
    const Finger* f = FindLive(fingerId);
    return f && !f->lifting;
}

void TouchTracker::BeginFrame() {
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.finished; }),
                   fingers_.end());
    for (Finger& f : fingers_) {
        f.began = false;
        // Moves the reference point up to the last list, so the next delta covers one frame only.
        f.reported = f.position;
    }
    // Copy out first: Down may defer again if the same id is still lifting.
    size_t n = pending_.size();
    // Land, lift, land in one frame shows the need for n: the lift is still unreported at the next
    // BeginFrame, so Down appends the landing again, beyond n, where the erase spares it. The
    // phases come out as Began, Ended, Began.
    for (size_t i = 0; i < n; ++i) Down(pending_[i].id, pending_[i].position);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
}

void TouchTracker::Down(int32_t fingerId, Vec2 position) {
    if (Finger* f = FindLive(fingerId)) {
        if (!f->lifting) {
            // A repeated landing of a finger that is down is a move.
            f->position = position;
            return;
        }
        // The same id lands again before its lift was reported: land it next frame.
        if (pending_.size() < static_cast<size_t>(kMaxFingers)) pending_.push_back({fingerId, position});
        return;
    }
    if (fingers_.size() >= static_cast<size_t>(kMaxFingers)) return;
    Finger f;
    f.id = fingerId;
    f.position = position;
    f.reported = position;
    f.began = true;
    fingers_.push_back(f);
}

void TouchTracker::Move(int32_t fingerId, Vec2 position) {
    // A lifting finger ignores later moves, so its final report keeps the lift position.
    if (Finger* f = FindLive(fingerId); f && !f->lifting) f->position = position;
}

void TouchTracker::Up(int32_t fingerId, Vec2 position) {
    if (Finger* f = FindLive(fingerId); f && !f->lifting) {
        f->position = position;
        f->lifting = true;
    }
}

void TouchTracker::Up(int32_t fingerId) {
    if (Finger* f = FindLive(fingerId)) Up(fingerId, f->position);
}

void TouchTracker::Cancel(int32_t fingerId) {
    if (Finger* f = FindLive(fingerId); f && !f->lifting) {
        f->lifting = true;
        f->canceled = true;
    }
}

void TouchTracker::CancelAll() {
    for (Finger& f : fingers_)
        if (!f.finished && !f.lifting) {
            f.lifting = true;
            f.canceled = true;
        }
    // Deferred landings go too, or they would come down on a later frame.
    pending_.clear();
}

void TouchTracker::EndFrame(std::vector<Touch>& out) {
    out.clear();
    for (Finger& f : fingers_) {
        Touch t;
        t.fingerId = f.id;
        t.position = f.position;
        if (f.began) {
            // A lift in the landing frame waits for the next frame, so the landing is seen.
            t.phase = TouchPhase::Began;
        } else {
            t.deltaPosition = f.position - f.reported;
            if (f.lifting) {
                t.phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
                f.finished = true;
            } else {
                // Compares the net motion, so a finger that moves away and back between lists is
                // Stationary.
                t.phase = t.deltaPosition == Vec2(0.0f) ? TouchPhase::Stationary : TouchPhase::Moved;
            }
        }
        out.push_back(t);
    }
}

} // namespace engine
