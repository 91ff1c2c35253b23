/*
 * Registers the palette's colours under their member names, so that content can set them, and
 * picks a tier's colour by number.
 */
#include "ui/StyleManager.h"

void StyleManager::Describe(engine::TypeBuilder<StyleManager>& t) {
    DescribeSingleton(t);
    t.Field("healthColor", &StyleManager::healthColor);
    // TierColor chooses among these four; a further tier colour needs a case there as well as a
    // field here.
    t.Field("tierColor0", &StyleManager::tierColor0);
    t.Field("tierColor1", &StyleManager::tierColor1);
    t.Field("tierColor2", &StyleManager::tierColor2);
    t.Field("tierColor3", &StyleManager::tierColor3);
    t.Field("healthDamageColor", &StyleManager::healthDamageColor);
    t.Field("shieldsDamageColor", &StyleManager::shieldsDamageColor);
    t.Field("criticalDamageColor", &StyleManager::criticalDamageColor);
    t.Field("playerDamageColor", &StyleManager::playerDamageColor);
    t.Field("playerShieldsDamageColor", &StyleManager::playerShieldsDamageColor);
}

engine::Color StyleManager::TierColor(int32_t tier) const {
    switch (tier) {
    case 0: return tierColor0;
    case 1: return tierColor1;
    case 2: return tierColor2;
    // Negative tiers land here too: -1 and 7 both give tierColor3.
    default: return tierColor3;
    }
}
