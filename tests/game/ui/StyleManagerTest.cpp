/*
 * Checks that StyleManager::TierColor returns the matching colour field for tiers 0 to 3 and
 * tierColor3 for numbers outside that range, here 7 and -1.
 */
#include <gtest/gtest.h>

#include "core/GameObject.h"
#include "support/HeadlessWorld.h"
#include "ui/StyleManager.h"

namespace {

TEST(StyleManager, TierColorPicksTheTierAndTheTopOneForAnyOther) {
    testing_support::HeadlessWorld world;
    StyleManager* style = world.Create("Style")->AddComponent<StyleManager>();
    ASSERT_EQ(StyleManager::Instance(), style);
    // Pointers to the fields keep the expectations independent of the colour values.
    struct Case {
        int tier;
        const engine::Color* expected;
    } cases[] = {{0, &style->tierColor0}, {1, &style->tierColor1}, {2, &style->tierColor2},
                 {3, &style->tierColor3}, {7, &style->tierColor3}, {-1, &style->tierColor3}};
    for (const Case& c : cases) EXPECT_EQ(style->TierColor(c.tier), *c.expected) << c.tier;
}

} // namespace
