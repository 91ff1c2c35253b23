/*
 * Checks the HUD's bars and texts against a small one built in code. Each test makes a PlayerWorld
 * first and a Hud in it second; the Hud's raw pointers refer to components that live in that
 * world, so it must not be used after the world is gone. Two tests call the setters directly, and
 * the last one hangs the HUD under a character and lets a frame carry the vitals across.
 */
#include <gtest/gtest.h>

#include "player/PlayerUI.h"
#include "game/player/PlayerWorld.h"
#include "ui/Image.h"
#include "ui/StyleManager.h"
#include "ui/Text.h"

using playertest::PlayerWorld;

namespace {

struct Hud {
    explicit Hud(PlayerWorld& w) {
        style = w.world.Create("Style")->AddComponent<StyleManager>();
        engine::GameObject* root = w.world.Create("HUD");
        ui = root->AddComponent<PlayerUI>();
        engine::GameObject* group = w.world.Create("Shields", root);
        ui->shields = engine::Handle<engine::GameObject>(group);
        shieldBar = w.world.Create("Fill", group)->AddComponent<engine::Image>();
        ui->shieldBar = engine::Handle<engine::Image>(shieldBar);
        healthText = w.world.Create("HealthText", root)->AddComponent<engine::Text>();
        ui->healthText = engine::Handle<engine::Text>(healthText);
        ammoBar = w.world.Create("Ammo", root)->AddComponent<engine::Image>();
        ui->ammoBar = engine::Handle<engine::Image>(ammoBar);
    }
    StyleManager* style;
    PlayerUI* ui;
    engine::Image* shieldBar;
    engine::Image* ammoBar;
    engine::Text* healthText;
};

TEST(Hud, ShieldTierColoursFollowTheCapacity) {
    PlayerWorld w;
    Hud h(w);
    struct Case {
        float max;
        int tier;
    };
    // Each tier spans 15 points and its upper bound belongs to it: 15 is still tier 0, 15.5 is
    // already tier 1, and 30 stays in tier 1 while 31 starts tier 2.
    const Case cases[] = {{15, 0}, {15.5f, 1}, {16, 1}, {30, 1}, {31, 2}, {45, 2}, {46, 3}, {60, 3}};
    for (const Case& c : cases) {
        h.ui->SetShieldFill(c.max, c.max);
        EXPECT_TRUE(h.ui->shields->activeSelf());
        EXPECT_EQ(h.shieldBar->color, h.style->TierColor(c.tier)) << c.max;
    }
    h.ui->SetShieldFill(0, 0);
    EXPECT_FALSE(h.ui->shields->activeSelf());
    EXPECT_FLOAT_EQ(h.ui->shieldFillTarget, 0);
}

TEST(Hud, SettersUpdateOnlyOnChangeAndBarsEase) {
    PlayerWorld w;
    Hud h(w);
    h.ui->SetHealthFill(100, 100);
    EXPECT_EQ(h.healthText->text, "100");
    // Writing over the text by hand makes a redraw visible, since it would put "100" back.
    h.healthText->text = "stale";
    h.ui->SetHealthFill(100, 100); // same values: nothing redrawn
    EXPECT_EQ(h.healthText->text, "stale");
    h.ui->SetShieldFill(30, 30);
    // Starts the bar full, so easing at 2 per second for 0.25 s must leave 1 - 0.5 = 0.5.
    h.shieldBar->fillAmount = 1;
    h.ui->SetShieldFill(0, 30);
    w.world.Advance(0.25);
    EXPECT_NEAR(h.shieldBar->fillAmount, 0.5f, 0.05f); // 2 per second
    // Reloading shows the progress, not the magazine.
    h.ui->SetAmmoFill(0, 12, 0.4f);
    EXPECT_FLOAT_EQ(h.ammoBar->fillAmount, 0.4f);
    // With no reload progress the bar shows 6 / 12 at once, without easing.
    h.ui->SetAmmoFill(6, 12, 0);
    EXPECT_FLOAT_EQ(h.ammoBar->fillAmount, 0.5f);
}

TEST(Hud, CharacterPushesItsVitalsEveryFrame) {
    PlayerWorld w;
    SinglePlayerNetworkedPlayer* p = w.MakePlayer();
    Hud h(w);
    h.ui->gameObject().SetParent(&p->gameObject());
    p->HitCheck(25, {}, {0, 0, 1}, 0);
    w.world.Step();
    EXPECT_EQ(h.healthText->text, "75");
    EXPECT_FALSE(h.ui->shields->activeSelf());
}

} // namespace
