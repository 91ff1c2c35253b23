// The interface as the renderer draws it: screen canvases over the scene (scaled from the
// interface's screen to the viewport), partial fills, text, and world canvases placed in the scene
// where the camera puts them.
#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "GlTestContext.h"
#include "render/CameraComponent.h"
#include "render/GlRenderer.h"
#include "render/MeshRenderer.h"
#include "render/RenderSystem.h"
#include "support/HeadlessWorld.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "ui/UiRenderBridge.h"
#include "ui/UiSystem.h"

using namespace engine;
using testing_support::HeadlessWorld;

namespace {

bool IsBlue(Rgba8 p) {
    return p.b > 180 && p.r < 60 && p.g < 60;
}
bool IsGreen(Rgba8 p) {
    return p.g > 180 && p.r < 60 && p.b < 60;
}
bool IsWhite(Rgba8 p) {
    return p.r > 220 && p.g > 220 && p.b > 220;
}

TEST(UiDraw, CanvasesFillsTextAndWorldPanelsAppearWhereTheyArePlaced) {
    REQUIRE_GL();
    HeadlessWorld world;
    auto renderer = GlRenderer::Create();
    ASSERT_TRUE(renderer);
    RenderSystem render(world.runtime(), *renderer);
    render.SetViewportSize(Vec2(320, 200));
    UiSystem ui;
    ui.SetScreenSize(Vec2(640, 400)); // twice the viewport: everything is drawn at half size
    UiRenderBridge bridge(ui, render);

    const Camera view = Camera::LookingDownAt(Vec3(0), 60.0f, 12.0f);
    GameObject* cam = world.Create("Camera");
    cam->transform().SetPositionAndRotation(view.position, view.rotation);
    cam->AddComponent<CameraComponent>();
    world.Create("Floor")->AddComponent<MeshRenderer>()->mesh = PrimitiveMesh::Plane;

    // A bar along the bottom of the screen, 40 interface pixels high, filled to half its width.
    GameObject* hud = world.Create("Hud");
    hud->AddComponent<Canvas>()->scaling = CanvasScaling::ConstantPixelSize;
    GameObject* bar = world.Create("Bar", hud);
    auto* barRect = bar->AddComponent<RectTransform>();
    barRect->anchorMin = Vec2(0, 0);
    barRect->anchorMax = Vec2(1, 0);
    barRect->offsetMin = Vec2(0, 0);
    barRect->offsetMax = Vec2(0, 40);
    auto* fill = bar->AddComponent<Image>();
    fill->color = Color{0, 0, 1, 1};
    fill->fillMethod = FillMethod::Horizontal;
    fill->fillAmount = 0.5f;
    // A line of text in the top left corner.
    GameObject* label = world.Create("Label", hud);
    label->AddComponent<RectTransform>()->Pin(Vec2(0, 1), Vec2(300, 80), Vec2(160, -50));
    auto* text = label->AddComponent<Text>();
    text->text = "SCORE 99";
    text->fontSize = 60.0f;
    text->alignment = TextAlignment::MiddleLeft;

    // A health bar in the world, turned to face the camera.
    GameObject* panel = world.Create("HealthBar");
    panel->transform().SetPositionAndRotation(Vec3(-2, 1, 1), view.rotation);
    auto* worldCanvas = panel->AddComponent<Canvas>();
    worldCanvas->space = CanvasSpace::World;
    worldCanvas->worldSize = Vec2(100, 25);
    worldCanvas->worldUnitsPerUnit = 0.02f; // 2 x 0.5 units
    world.Create("Health", panel)->AddComponent<Image>()->color = Color{0, 1, 0, 1};

    world.Step();
    RgbaImage image;
    ASSERT_TRUE(renderer->ReadPixels(image));
    // 40 interface pixels are 20 in the viewport; the fill covers the left half only.
    EXPECT_TRUE(IsBlue(image.At(10, 10)));
    EXPECT_TRUE(IsBlue(image.At(150, 5)));
    EXPECT_FALSE(IsBlue(image.At(170, 10)));
    EXPECT_FALSE(IsBlue(image.At(10, 25)));

    int white = 0;
    for (int y = 150; y < 200; ++y)
        for (int x = 0; x < 160; ++x)
            white += IsWhite(image.At(x, y));
    EXPECT_GT(white, 40) << "no text in the top left corner";

    const Vec3 centre = render.CurrentCamera().WorldToScreenPoint(Vec3(-2, 1, 1));
    EXPECT_TRUE(IsGreen(image.At(int(centre.x), int(centre.y))));
    const Vec3 beside = render.CurrentCamera().WorldToScreenPoint(Vec3(-2, 1, 1) + view.Right() * 1.3f);
    EXPECT_FALSE(IsGreen(image.At(int(beside.x), int(beside.y)))) << "the panel is 2 units wide, no more";

    // A fill of zero draws nothing; a hidden canvas nothing at all.
    fill->fillAmount = 0.0f;
    worldCanvas->SetEnabled(false);
    world.Step();
    ASSERT_TRUE(renderer->ReadPixels(image));
    EXPECT_FALSE(IsBlue(image.At(10, 10)));
    EXPECT_FALSE(IsGreen(image.At(int(centre.x), int(centre.y))));
}

// Text far larger than the font was baked at keeps a sharp outline (a stretched bitmap would blur
// it over several pixels), and a turned image is drawn turned about its centre.
TEST(UiDraw, LargeTextStaysSharpAndImagesTurn) {
    REQUIRE_GL();
    HeadlessWorld world;
    auto renderer = GlRenderer::Create();
    ASSERT_TRUE(renderer);
    RenderSystem render(world.runtime(), *renderer);
    render.SetViewportSize(Vec2(400, 400));
    UiSystem ui;
    ui.SetScreenSize(Vec2(400, 400));
    UiRenderBridge bridge(ui, render);
    GameObject* cam = world.Create("Camera");
    const Camera view = Camera::LookingDownAt(Vec3(0), 60.0f, 12.0f);
    cam->transform().SetPositionAndRotation(view.position, view.rotation);
    cam->AddComponent<CameraComponent>();

    GameObject* hud = world.Create("Hud");
    hud->AddComponent<Canvas>()->scaling = CanvasScaling::ConstantPixelSize;
    GameObject* label = world.Create("Label", hud);
    label->AddComponent<RectTransform>()->Pin(Vec2(0.25f, 0.5f), Vec2(200, 360));
    auto* text = label->AddComponent<Text>();
    text->text = std::string(1, 'I'); // one character, built directly: gcc 12 misreads a one-letter literal assignment
    text->fontSize = 320.0f; // more than six times the baked size
    text->color = Color{1, 1, 1, 1};
    // A bar 20 wide and 160 high, turned a quarter round: 160 wide and 20 high.
    GameObject* bar = world.Create("Bar", hud);
    bar->AddComponent<RectTransform>()->Pin(Vec2(0.75f, 0.5f), Vec2(20, 160));
    auto* image = bar->AddComponent<Image>();
    image->color = Color{0, 0, 1, 1};
    image->rotation = 90.0f;

    world.Step();
    RgbaImage shot;
    ASSERT_TRUE(renderer->ReadPixels(shot));
    // Across the stem of the I at mid height: dark, then white, then dark, with few pixels between.
    int lit = 0, between = 0;
    for (int x = 0; x < 200; ++x) {
        const Rgba8 p = shot.At(x, 200);
        if (p.r > 230) ++lit;
        else if (p.r > 25) ++between;
    }
    EXPECT_GT(lit, 15) << "no stem drawn";
    EXPECT_LE(between, 4) << "the stem's edges are blurred";

    EXPECT_TRUE(IsBlue(shot.At(300 + 70, 200)));
    EXPECT_TRUE(IsBlue(shot.At(300 - 70, 200)));
    EXPECT_FALSE(IsBlue(shot.At(300, 200 + 40))) << "still standing upright";
}

// Small text keeps every stroke wherever it falls on the pixel grid. A stem thinner than a pixel or
// two lands between pixel centres at some offsets; the edge there must still be smoothed by the
// atlas's own scale, or the two stems of an H vanish and leave its bar ("IRON GU\S-IP").
TEST(UiDraw, SmallTextKeepsItsStemsAtEveryOffset) {
    REQUIRE_GL();
    HeadlessWorld world;
    auto renderer = GlRenderer::Create();
    ASSERT_TRUE(renderer);
    RenderSystem render(world.runtime(), *renderer);
    render.SetViewportSize(Vec2(256, 64));
    UiSystem ui;
    ui.SetScreenSize(Vec2(256, 64));
    UiRenderBridge bridge(ui, render);
    GameObject* cam = world.Create("Camera");
    const Camera view = Camera::LookingDownAt(Vec3(0), 60.0f, 12.0f);
    cam->transform().SetPositionAndRotation(view.position, view.rotation);
    cam->AddComponent<CameraComponent>();
    GameObject* hud = world.Create("Hud");
    hud->AddComponent<Canvas>()->scaling = CanvasScaling::ConstantPixelSize;
    GameObject* label = world.Create("Label", hud);
    auto* rect = label->AddComponent<RectTransform>();
    auto* text = label->AddComponent<Text>();
    text->text = std::string(1, 'H');
    text->color = Color{1, 1, 1, 1};
    text->alignment = TextAlignment::MiddleLeft;

    for (float size : {9.0f, 12.0f, 16.0f}) {
        // The ink of each stem, across a row through the H's upper half (above its bar), for the
        // glyph moved across two pixels in eighths.
        float least = 1e9f, most = 0.0f;
        for (int step = 0; step < 16; ++step) {
            SCOPED_TRACE(testing::Message() << "size " << size << ", offset " << step / 8.0f);
            rect->Pin(Vec2(0, 0.5f), Vec2(100, 40), Vec2(60.0f + step / 8.0f, 0));
            text->fontSize = size;
            world.Step();
            RgbaImage shot;
            ASSERT_TRUE(renderer->ReadPixels(shot));
            const int row = 32 + static_cast<int>(size * 0.25f);
            const float ground = shot.At(250, row).r / 255.0f;
            std::vector<float> ink;
            for (int x = 0; x < 200; ++x) ink.push_back(std::max(0.0f, shot.At(x, row).r / 255.0f - ground));
            // The two stems either side of the middle of the inked stretch.
            size_t first = ink.size(), last = 0;
            for (size_t x = 0; x < ink.size(); ++x)
                if (ink[x] > 0.02f) first = std::min(first, x), last = x;
            ASSERT_LT(first, last) << "no ink in the row";
            const float middle = 0.5f * static_cast<float>(first + last);
            float left = 0, right = 0;
            for (size_t x = first; x <= last; ++x) (static_cast<float>(x) < middle ? left : right) += ink[x];
            least = std::min({least, left, right});
            most = std::max({most, left, right});
        }
        // A stem carries about the same ink at every offset (it only spreads over more pixels).
        EXPECT_GT(least, 0.6f * most) << "size " << size << ": a stem fades at some offsets";
    }
}

} // namespace
