#pragma once
// The enemy kind behind each networked view id, kept for the whole process. A hit on the player
// names its attacker by view id only, and the attacker may be gone by the time its shot lands (a
// shooter killed while its projectile flies, a room hidden meanwhile): the kind is written down when
// the enemy joins play and read back here, so every hit is booked to the kind that dealt it.
// View ids are handed out once each, so an entry never goes stale.
#include <cstdint>
#include <vector>

#include "session/E_ENEMY_TYPE.h"

class AttackerKinds {
public:
    // Made before play: the table grows with each enemy that joins, not per frame.
    static void Remember(int viewId, E_ENEMY_TYPE kind);
    // The kind remembered for the view, or COUNT (no enemy, or none known).
    static E_ENEMY_TYPE KindOf(int viewId);
    // Told of every hit the player takes (after assist mode's share): who dealt it and how much.
    // One listener (the boss fight log); none by default.
    using HitListener = void (*)(int viewId, int damage);
    static inline HitListener onHit = nullptr;
    static void NoteHit(int viewId, int damage) {
        if (onHit && damage > 0) onHit(viewId, damage);
    }

private:
    static std::vector<int8_t>& Table();
};
