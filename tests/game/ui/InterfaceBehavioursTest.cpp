// The small behaviours that give screens and rooms their motion: a menu's slide-in, the message that
// hides itself, the loading text's suffixes in order, a layout with no weight to go by, the bobbing
// height, the colour pulse, a whole subtree moved to a layer, and a decoration that lets presses
// through to what lies under it.
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "content/ContentProject.h"
#include "core/GameObject.h"
#include "core/LayerNames.h"
#include "core/Transform.h"
#include "engine/ui/UiScene.h"
#include "support/HeadlessWorld.h"
#include "ui/Button.h"
#include "ui/GraphicIgnoreRaycast.h"
#include "ui/Image.h"
#include "ui/LayerSwitch.h"
#include "ui/LayoutSwap.h"
#include "ui/ObjectiveMessage.h"
#include "ui/ProgramAnim.h"
#include "ui/SinColor.h"
#include "ui/SineAnim.h"
#include "ui/Text.h"
#include "ui/TextSwitcher.h"

namespace {

using testing_support::HeadlessWorld;

// The end values only show that the slide arrives, so each frame on the way is checked too. The
// world is paused before the slide starts, so any progress has to come from time that ignores the
// pause.
TEST(ProgramAnim, SlidesAndScalesToItsEndValuesOverItsTimeEvenWhilePausedThenLetsGo) {
    HeadlessWorld w(0.25f);
    engine::GameObject* o = w.Create("Panel");
    auto* slide = o->AddComponent<ProgramAnim>();
    slide->animPos = slide->animScale = true;
    slide->pos0 = {0, -100, 0};
    slide->pos1 = {0, 0, 0};
    slide->scale0 = engine::Vec3(0.5f);
    slide->scale1 = engine::Vec3(1.0f);
    slide->animTime = 1;
    w.Step(); // nothing moves before the menu starts it
    // Still at 0 and not at pos0's -100, so adding the component does not apply the start pose by
    // itself.
    EXPECT_FLOAT_EQ(o->transform().localPosition().y, 0);
    w.runtime().SetPaused(true); // the pause menu slides in over a stopped game
    slide->DoInAnim();
    // Frames of 0.25 s over an animTime of 1 give equal quarters: after the first, -100 + 0.25 *
    // 100 = -75.
    const float expectedY[] = {-75, -50, -25, 0};
    for (float y : expectedY) {
        w.Step();
        EXPECT_NEAR(o->transform().localPosition().y, y, 1e-3);
        // The scale is worked out from the same progress as the height: at y = -75 a quarter is
        // done, so 0.5 + 0.5 * 0.25 = 0.625.
        EXPECT_NEAR(o->transform().localScale().x, 0.5f + 0.5f * (y + 100) / 100, 1e-4);
    }
    EXPECT_FLOAT_EQ(slide->t, 1);
    // Finished, it no longer holds the element: the layout may move it.
    o->transform().SetLocalPosition({5, 5, 0});
    w.Step();
    EXPECT_FLOAT_EQ(o->transform().localPosition().x, 5);
}

TEST(ObjectiveMessage, HidesThreeSecondsAfterEachShowing) {
    HeadlessWorld w(0.1f);
    engine::GameObject* o = w.Create("Message");
    auto* text = o->AddComponent<engine::Text>();
    auto* message = o->AddComponent<ObjectiveMessage>();
    message->text = engine::Handle<engine::Text>(text);
    message->SetText("Clear the room");
    EXPECT_EQ(text->text, "Clear the room");
    // The second pass turns the hidden object on again, and it must get its full time anew rather
    // than what was left from the first.
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        o->SetActive(true);
        // 2.9 s and then 3.1 s bracket the three-second limit with one 0.1 s frame to spare on
        // each side, so rounding in the summed time cannot tip the result.
        w.Advance(2.9);
        EXPECT_TRUE(o->activeSelf());
        w.Advance(0.2);
        EXPECT_FALSE(o->activeSelf());
    }
}

TEST(TextSwitcher, ShowsTheSuffixesInOrderStartingWithTheSecondAndWrapsRound) {
    HeadlessWorld w;
    engine::GameObject* o = w.Create("Loading");
    engine::Text* text = o->AddComponent<engine::Text>();
    text->text = "LOADING";
    auto* switcher = o->AddComponent<TextSwitcher>();
    switcher->text = engine::Handle<engine::Text>(text);
    switcher->period = 0.5f;
    switcher->texts = {".", "..", "..."};
    std::vector<std::string> shown;
    for (int i = 0; i < 4; ++i) {
        // Each advance lasts one period, so every sample catches one change: suffix index 1, 2, 0,
        // then 1 again. The expected strings also show that a suffix is put after the original
        // "LOADING" and not after the previous result.
        w.Advance(0.5);
        shown.push_back(text->text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"LOADING..", "LOADING...", "LOADING.", "LOADING.."}));

    // Without suffixes the text is left as it is.
    switcher->texts.clear();
    // A new text is written first, because a switcher still at work would bring "LOADING" back
    // within the two periods that follow.
    text->text = "READY";
    w.Advance(1);
    EXPECT_EQ(text->text, "READY");
}

TEST(LayoutSwap, WithEveryWeightZeroTheFirstLayoutIsShownAlone) {
    HeadlessWorld w;
    auto* swap = w.Create("Room")->AddComponent<LayoutSwap>();
    engine::GameObject* layouts[3];
    for (engine::GameObject*& l : layouts) {
        l = w.Create("Layout", &swap->gameObject());
        swap->choices.push_back({0.0f, engine::Handle<engine::GameObject>(l)});
    }
    // With the first layout switched off beforehand, Swap has to turn it on itself; leaving the
    // layouts as they were would fail.
    layouts[0]->SetActive(false);
    swap->Swap();
    EXPECT_TRUE(layouts[0]->activeSelf());
    EXPECT_FALSE(layouts[1]->activeSelf());
    EXPECT_FALSE(layouts[2]->activeSelf());
}

TEST(SineAnim, BobsAroundTheHeightItStartedAtAndKeepsXAndZ) {
    HeadlessWorld w(0.25f);
    engine::GameObject* o = w.Create("Marker");
    o->transform().SetLocalPosition({3, 2, -1});
    auto* bob = o->AddComponent<SineAnim>();
    bob->delta = 0.5f;
    bob->period = 2.0f;
    for (int frame = 1; frame <= 8; ++frame) {
        w.Step();
        const engine::Vec3 p = o->transform().localPosition();
        const double t = 0.25 * frame;
        // The period divides the time inside the sine, so a full cycle takes 2π * 2, about 12.6 s.
        // These eight frames cover 2 s of the rise, ending near 2 + 0.5 * sin(1) = 2.42.
        EXPECT_NEAR(p.y, 2.0 + 0.5 * std::sin(t / 2.0), 1e-4) << frame;
        EXPECT_FLOAT_EQ(p.x, 3);
        EXPECT_FLOAT_EQ(p.z, -1);
    }
}

TEST(SinColor, PulsesEveryGraphicOnItsObjectBetweenTheTwoColoursEvenWhilePaused) {
    // One full swing a second, looked at every quarter: peak, middle, trough, middle.
    HeadlessWorld w(0.25f);
    engine::GameObject* o = w.Create("Title");
    engine::Text* text = o->AddComponent<engine::Text>();
    engine::Image* image = o->AddComponent<engine::Image>();
    engine::Image* child = w.Create("Child", o)->AddComponent<engine::Image>();
    // Starts fully transparent, so a pulse that reached children would show: the last sample would
    // leave its alpha at 0.5.
    child->color = {0, 0, 0, 0};
    auto* pulse = o->AddComponent<SinColor>();
    // The speed is in radians per second, so a 0.25 s frame is a quarter turn. The sine runs 1, 0,
    // -1, 0, which (sin + 1) / 2 maps to the blend factors 1, 0.5, 0, 0.5 expected below.
    pulse->speed = 2 * std::numbers::pi_v<float>;
    pulse->ChangeColors({0, 0, 0, 0}, {1, 0.5f, 0.2f, 1});
    w.runtime().SetPaused(true); // the pause menu's titles pulse too
    const float expected[] = {1.0f, 0.5f, 0.0f, 0.5f};
    for (float f : expected) {
        w.Step();
        // The casts give both pointers one type, without which the braced list could not be
        // deduced.
        for (const engine::Graphic* g : {static_cast<engine::Graphic*>(text), static_cast<engine::Graphic*>(image)}) {
            EXPECT_NEAR(g->color.r, f, 1e-3);
            EXPECT_NEAR(g->color.g, 0.5f * f, 1e-3);
            EXPECT_NEAR(g->color.b, 0.2f * f, 1e-3);
            EXPECT_NEAR(g->color.a, f, 1e-3);
        }
    }
    EXPECT_EQ(child->color.a, 0.0f); // only its own object's graphics
}

TEST(GraphicIgnoreRaycast, APressGoesThroughTheGraphicToTheButtonUnderIt) {
    // The plain graphic is the control: its 0 clicks prove that the glow really covers the button,
    // so the 1 click of the other pass is due to the component.
    for (bool ignoring : {false, true}) {
        SCOPED_TRACE(ignoring ? "ignoring pointers" : "plain graphic");
        ui_test::UiScene scene;
        int clicks = 0;
        scene.Box("Button", scene.canvasObject, {0.5f, 0.5f}, {200, 100})->AddComponent<engine::Button>()->AddListener([&] { ++clicks; });
        // Created after the button on the same canvas and larger than it, so it lies on top at the
        // point pressed.
        engine::GameObject* glow = scene.Box("Glow", scene.canvasObject, {0.5f, 0.5f}, {400, 400});
        if (ignoring) glow->AddComponent<GraphicIgnoreRaycast>();
        scene.ui.PointerDown(1, {640, 360});
        scene.ui.PointerUp(1, {640, 360});
        EXPECT_EQ(clicks, ignoring ? 1 : 0);
    }
}

TEST(LayerSwitch, MovesItsObjectAndEverythingBelowToTheNamedLayer) {
    HeadlessWorld w;
    engine::ContentProject::LoadLayers(BREACHLINE_SOURCE_DIR "/content");
    const int ui = engine::LayerNames::NameToLayer("UI");
    // Both checks at the end compare against this index, so the test stops here if the name did
    // not resolve to a positive one.
    ASSERT_GT(ui, 0);
    // The layer name is assigned after the component is added, so the hierarchy is put together
    // inside a build. No frame is stepped afterwards, which means the move must be complete once
    // EndBuild returns.
    w.runtime().BeginBuild();
    engine::GameObject* root = w.Create("Root");
    // Two levels down, so a move that reached only direct children would be caught.
    engine::GameObject* grandchild = w.Create("Grandchild", w.Create("Child", root));
    root->AddComponent<LayerSwitch>()->layerName = "UI";
    w.runtime().EndBuild(root);
    EXPECT_EQ(root->layer(), ui);
    EXPECT_EQ(grandchild->layer(), ui);
}

} // namespace
