#pragma once
// Reads the game's state into a PilotView: the character and its weapon, the current room's
// enemies (with line of sight), enemy projectiles and pickups near the character, the exit door and
// the perk panel. Queries write into fixed buffers; nothing is allocated once warm.
#include <array>

#include "pilot/PilotView.h"

namespace engine {
class Collider;
}

class PilotSenses {
public:
    static constexpr float kProjectileRadius = 12; // units around the character
    static constexpr float kPickupRadius = 25;     // units around the character

    void Read(PilotView& view);

private:
    std::array<engine::Collider*, 64> hits_{};
};
