/*
 * Lays out small object trees and compares the resulting rects with positions worked out by hand
 * in pixels. Rects are read in two ways, straight from UiLayout and from the draw list of the
 * interface system, and the first test checks that both agree. The draw list tests also cover
 * order, opacity, text placement and canvases in world space. Sizes are authored in canvas units,
 * and the screen height sets how many pixels one unit takes.
 */
#include <gtest/gtest.h>

#include "ui/CanvasGroup.h"
#include "ui/Text.h"
#include "ui/UiLayout.h"
#include "UiScene.h"

using namespace engine;

namespace {

class LayoutTest : public ::testing::Test, public ui_test::UiScene {
protected:
    // A failed layout is recorded without stopping the test; the caller then compares a rect that
    // was never laid out.
    UiRect RectOf(GameObject* o, Vec2 screen) {
        UiRect r;
        EXPECT_TRUE(UiLayout::RectOf(*o, screen, r));
        return r;
    }
};

// The slack of a thousandth of a pixel absorbs rounding, since a scale such as 768 / 720 has no
// exact float.
void ExpectRect(const UiRect& r, Vec2 min, Vec2 max) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, max.y, 1e-3f);
}

TEST_F(LayoutTest, AnchoredElementsKeepTheirPlacesFrom4x3To21x9) {
    // Authored for 1280 x 720; the canvas follows the screen height.
    GameObject* corner = Box("Pause", canvasObject, {1, 1}, {200, 100});
    corner->GetComponent<RectTransform>()->pivot = {1, 1};
    // With its pivot at the top right, the box hangs from a point 20 units inside the screen
    // corner. It reaches from 220 to 20 units off the right edge and from 120 to 20 off the top.
    corner->GetComponent<RectTransform>()->Pin({1, 1}, {200, 100}, {-20, -20});
    GameObject* centre = Box("Panel", canvasObject, {0.5f, 0.5f}, {400, 300});
    GameObject* bar = world.Create("Bar", canvasObject);
    auto* barRect = bar->AddComponent<RectTransform>();
    // The anchors span the bottom edge, so the bar's width follows the screen, less 10 units at
    // each end. Both anchors are at height 0, which makes the offsets 10 and 60 a fixed height of
    // 50.
    barRect->anchorMin = {0, 0};
    barRect->anchorMax = {1, 0};
    barRect->offsetMin = {10, 10};
    barRect->offsetMax = {-10, 60};
    GameObject* half = world.Create("Half", bar); // the middle half of the bar
    auto* halfRect = half->AddComponent<RectTransform>();
    halfRect->anchorMin = {0.25f, 0};
    halfRect->anchorMax = {0.75f, 1};
    // With zero offsets the edges lie exactly on the anchors, a quarter and three quarters along
    // the bar.
    halfRect->offsetMin = halfRect->offsetMax = {0, 0};

    struct Screen {
        const char* name;
        Vec2 size;
        // Height / 720 and nothing else: the 1920 and the 2520 wide screen both give 1.5.
        float scale; // pixels per canvas unit
    } screens[] = {
        {"4:3", {1024, 768}, 768.0f / 720.0f},
        {"16:9", {1920, 1080}, 1.5f},
        {"21:9", {2520, 1080}, 1.5f},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        const Vec2 w = s.size;
        const float k = s.scale;
        EXPECT_NEAR(canvas->ScaleFactor(w), k, 1e-5f);
        ExpectRect(RectOf(corner, w), {w.x - 220 * k, w.y - 120 * k}, {w.x - 20 * k, w.y - 20 * k});
        ExpectRect(RectOf(centre, w), w * 0.5f - Vec2(200, 150) * k, w * 0.5f + Vec2(200, 150) * k);
        ExpectRect(RectOf(bar, w), {10 * k, 10 * k}, {w.x - 10 * k, 60 * k});
        // At 16:9 this is 1920 - 30 = 1890 pixels, so the half runs from 15 + 472.5 = 487.5 to 15
        // + 1417.5 = 1432.5.
        float barWidth = w.x - 20 * k;
        ExpectRect(RectOf(half, w), {10 * k + barWidth * 0.25f, 10 * k}, {10 * k + barWidth * 0.75f, 60 * k});

        // The draw list places the same rects.
        ui.SetScreenSize(w);
        const UiDrawList& list = ui.BuildDrawList();
        ASSERT_EQ(list.Commands().size(), 2u); // the bar and its half have no graphic
        // The pause box was created first, so its command comes first.
        ExpectRect(list.Commands()[0].rect, {w.x - 220 * k, w.y - 120 * k}, {w.x - 20 * k, w.y - 20 * k});
    }
}

TEST_F(LayoutTest, LocalPositionAndScaleMoveTheLaidOutRect) {
    // At 1280 x 720 one canvas unit is one pixel, so the numbers below are both.
    GameObject* knob = Box("Knob", canvasObject, {0, 0}, {100, 100});
    knob->transform().SetLocalPosition({300, 200, 0});
    knob->transform().SetLocalScale({2, 2, 1});
    // Pinned at the bottom-left corner with a centred pivot: centre (0, 0) moved to (300, 200),
    // doubled about its centre.
    ExpectRect(RectOf(knob, {1280, 720}), {200, 100}, {400, 300});
}

TEST_F(LayoutTest, DrawListFollowsTreeOrderGroupsFillsAndText) {
    GameObject* back = Box("Back", canvasObject, {0.5f, 0.5f}, {400, 400});
    // Applies to this box and to what hangs under it, so the bar's colour is multiplied by it as
    // well.
    back->AddComponent<CanvasGroup>()->alpha = 0.5f;
    GameObject* bar = Box("Health", back, {0.5f, 0.5f}, {300, 20});
    auto* fill = bar->GetComponent<Image>();
    fill->color = {1, 0, 0, 0.8f};
    fill->fillMethod = FillMethod::Radial;
    fill->fillAmount = 1.7f; // out of range: drawn full
    GameObject* label = world.Create("Label", back);
    auto* text = label->AddComponent<Text>();
    text->SetText("42");
    text->fontSize = 20;
    text->alignment = TextAlignment::UpperRight;
    GameObject* hidden = Box("Hidden", canvasObject, {0.5f, 0.5f}, {10, 10});
    hidden->SetActive(false);

    ui.SetScreenSize({1920, 1080}); // 1.5 pixels per canvas unit
    const UiDrawList& list = ui.BuildDrawList();
    auto cmds = list.Commands();
    // The back box, the bar and the label. The inactive box gives no command.
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].kind, UiDrawCommand::Kind::Quad); // parent first
    EXPECT_FLOAT_EQ(cmds[0].color.a, 0.5f);
    EXPECT_EQ(cmds[1].fill, FillMethod::Radial);
    EXPECT_FLOAT_EQ(cmds[1].fillAmount, 1.0f);
    EXPECT_FLOAT_EQ(cmds[1].color.a, 0.4f); // 0.8 x the group's 0.5
    ASSERT_EQ(cmds[2].kind, UiDrawCommand::Kind::Text);
    EXPECT_EQ(list.Text(cmds[2]), "42");
    // The font scales with the canvas: 20 units x 1.5.
    EXPECT_FLOAT_EQ(cmds[2].fontSize, 30.0f);
    // Upper right: the block's top-right corner at the rect's top-right corner. The label has no
    // RectTransform, so it fills its parent, the 400 x 400 box.
    EXPECT_EQ(cmds[2].textPivot, Vec2(1, 1));
    // The 400 unit box is 600 pixels wide, so its corner lies 300 from the screen centre (960,
    // 540), at (1260, 840).
    EXPECT_NEAR(cmds[2].textAnchor.x, 960 + 300, 1e-3f);
    EXPECT_NEAR(cmds[2].textAnchor.y, 540 + 300, 1e-3f);

    // Switching off the canvas component is enough to empty the list, though its objects stay
    // active.
    canvas->SetEnabled(false);
    EXPECT_TRUE(ui.BuildDrawList().Commands().empty());
}

TEST_F(LayoutTest, CanvasesDrawBySortingOrderAndWorldCanvasesCarryTheirMatrix) {
    Box("Low", canvasObject, {0.5f, 0.5f}, {10, 10});
    GameObject* topObject = world.Create("Top");
    topObject->AddComponent<Canvas>()->sortingOrder = 5;
    Box("High", topObject, {0.5f, 0.5f}, {10, 10});
    // The orders are now 1, 5 and -1 in order of creation, so drawing in that order would put the
    // batches in the wrong places.
    canvas->sortingOrder = 1;
    GameObject* barObject = world.Create("HealthBar");
    barObject->transform().SetPosition({3, 2, 1});
    auto* worldCanvas = barObject->AddComponent<Canvas>();
    worldCanvas->space = CanvasSpace::World;
    worldCanvas->sortingOrder = -1;
    Box("Fill", barObject, {0.5f, 0.5f}, {100, 20});

    const UiDrawList& list = ui.BuildDrawList();
    auto batches = list.Canvases();
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_TRUE(batches[0].worldSpace);
    // world[3] is the translation of the matrix, taken from the object's position; world[0].x
    // below is the scale from canvas units to world units.
    EXPECT_NEAR(batches[0].world[3].x, 3.0f, 1e-6f);
    EXPECT_NEAR(batches[0].world[0].x, worldCanvas->worldUnitsPerUnit, 1e-6f);
    // `first` is the index of the batch's first command. A world canvas is laid out around its own
    // origin in canvas units, so the 100 x 20 box reaches from -50 to 50 and from -10 to 10, and
    // the matrix does the rest.
    ExpectRect(list.Commands()[batches[0].first].rect, {-50, -10}, {50, 10});
    EXPECT_FALSE(batches[2].worldSpace);
    EXPECT_EQ(list.Commands()[batches[2].first].rect.center(), Vec2(640, 360)); // "High" last, on top
}

} // namespace
