#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "ProgressionWorld.h"
#include "progression/PerkSelectionUI.h"
#include "progression/XpBar.h"
#include "render/ParticleSystem.h"
#include "ui/StyleManager.h"

namespace progression_test {
namespace {

// The bundle the level's world scene includes: palette, perk table, bar and panel in one.
TEST(ShippedProgression, TheBundleBringsEverySingletonAndAFullPerkTable) {
    ProgressionWorld w;
    ASSERT_NE(w.library.Instantiate("Prefabs/SinglePlayer/UI/Progression"), nullptr);
    ASSERT_NE(StyleManager::Instance(), nullptr);
    ASSERT_NE(XpBar::Instance(), nullptr);
    PerkSelectionUI* panel = PerkSelectionUI::Instance();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->buttons.size(), 3u);
    EXPECT_EQ(panel->texts.size(), 3u);
    EXPECT_EQ(panel->icons.size(), 3u) << "each card shows its perk's icon";
    // Particle systems would play in the room behind the dim layer and the cards, unseen.
    std::vector<engine::ParticleSystem*> particles;
    panel->gameObject().GetComponentsInChildren<engine::ParticleSystem>(particles, true);
    EXPECT_TRUE(particles.empty());
    PerkManager* pm = PerkManager::Instance();
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->NextLevelXP(), 10);

    // Every perk some Part gives an effect to is in the table, once; the unimplemented ones are not.
    for (int32_t i = 0; i < static_cast<int32_t>(E_PERK::COUNT); ++i) {
        const auto perk = static_cast<E_PERK>(i);
        const bool unimplemented =
            std::ranges::find(PerkManager::NOT_IMPLEMENTED, perk) != PerkManager::NOT_IMPLEMENTED.end();
        const auto n = std::ranges::count_if(pm->perkDefinitions, [&](const auto& d) { return d.perk == perk; });
        EXPECT_EQ(n, unimplemented ? 0 : 1) << PerkName(perk);
    }
    const auto chaining = std::ranges::find_if(pm->perkDefinitions,
                                               [](const auto& d) { return d.perk == E_PERK::ENEMY_CHAINING; });
    ASSERT_NE(chaining, pm->perkDefinitions.end());
    EXPECT_EQ(chaining->prerequisites, std::vector<E_PERK>{E_PERK::DAMAGE});
    // A stacked perk keeps some chance at every stack, but less each time.
    float last = 1.0f;
    for (float t : {0.25f, 0.5f, 0.75f}) {
        const float c = pm->perkStackProbabilityCurve.Evaluate(t);
        EXPECT_GT(c, 0.0f);
        EXPECT_LT(c, last);
        last = c;
    }
}

} // namespace
} // namespace progression_test
