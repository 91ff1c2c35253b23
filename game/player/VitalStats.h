#pragma once
// What the run's perks make of the player character's vitals and legs, as plain values. One function
// computes them, for the character itself (RefreshPerks) and for the perk cards' previews alike.
#include <cstdint>
#include <span>

enum class E_PERK : int32_t; // the run's perks (progression)

struct VitalStats {
    int32_t maxHealth = 100;
    float maxShields = 0;
    float shieldRegenRate = 0.025f; // growth per second of the shields' regeneration rate
    int32_t healthLeechAmount = 0;  // health per kill
    float speedMultiplier = 1;
    bool dualWield = false;

    static VitalStats Compute(std::span<const E_PERK> perks);
};
