#pragma once
// The game's palette: colours for health, tiers and damage numbers, set in the level content and
// read by enemies, floating numbers and the perk panel.
#include <cstdint>
#include <string_view>

#include "content/TypeBuilder.h"
#include "math/Types.h"
#include "services/Singleton.h"

class StyleManager : public Singleton<StyleManager> {
public:
    static void Describe(engine::TypeBuilder<StyleManager>& t);
    std::string_view TypeName() const override { return "StyleManager"; }

    // Colours with components in [0, 1] (tunables; the defaults stand in when the content has none).
    engine::Color healthColor{0.2f, 0.9f, 0.3f, 1};
    engine::Color tierColor0{0.75f, 0.75f, 0.75f, 1};
    engine::Color tierColor1{0.25f, 0.6f, 1.0f, 1};
    engine::Color tierColor2{0.7f, 0.3f, 1.0f, 1};
    engine::Color tierColor3{1.0f, 0.65f, 0.1f, 1};
    engine::Color healthDamageColor{1.0f, 0.25f, 0.2f, 1};
    engine::Color shieldsDamageColor{0.3f, 0.8f, 1.0f, 1};
    engine::Color criticalDamageColor{1.0f, 0.9f, 0.1f, 1};
    // Damage the player takes, apart from the damage it deals (the two kinds above).
    engine::Color playerDamageColor{1.0f, 0.2f, 0.25f, 1};
    engine::Color playerShieldsDamageColor{0.55f, 0.75f, 1.0f, 1};

    // tierColor0 for 0, tierColor1 for 1, tierColor2 for 2, tierColor3 for anything else.
    engine::Color TierColor(int32_t tier) const;
};
