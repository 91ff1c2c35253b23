#pragma once
// States of the player character's animation switch; values are stable (content and saved replays
// may name them by number).
#include <cstdint>

enum class AnimationState : int32_t {
    IDLE = 0,
    IDLE_SHOOT = 1,
    WALK_LEFT = 2,
    WALK_RIGHT = 3,
    WALK_FORWARD = 4,
    WALK_BACKWARD = 5,
    RUN = 6,
    THROW = 7,
    PICKUPGUN = 8,
    PICKUPOTHER = 9,
    LANDING = 10,
    HEALING = 11,
    RIDE_DINO = 12,
    MOUNT_DINO = 13,
    DISMOUNT_DINO = 14,
    HEAL_DINO = 15,
    NONE = 16,
};
