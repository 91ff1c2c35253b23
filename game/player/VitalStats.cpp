/*
 * Folds a list of perks into plain vitals on top of the struct's defaults; a perk listed twice
 * counts twice, and nothing caps the result.
 */
#include "player/VitalStats.h"

#include "progression/E_PERK.h"

VitalStats VitalStats::Compute(std::span<const E_PERK> perks) {
    VitalStats s;
    for (E_PERK perk : perks) {
        switch (perk) {
        case E_PERK::SHIELD_CAPACITY: s.maxShields += 15; break;
        case E_PERK::DUAL_WIELD: s.dualWield = true; break;
        case E_PERK::HEALTH_CAPACITY: s.maxHealth += 25; break;
        case E_PERK::SHIELD_REGEN: s.shieldRegenRate += 0.025f; break;
        case E_PERK::HEALTH_LEECH: s.healthLeechAmount += 3; break;
        // Multiplied, not added: two of these give 1.44.
        case E_PERK::MOVEMENT_SPEED: s.speedMultiplier *= 1.2f; break;
        default: break; // read by the weapon and the bullets
        }
    }
    return s;
}
