/*
 * Draws a small scene through the GL renderer and checks the pixels that come back. The fixture's
 * SetUp builds a world, a renderer and a render system over both. Capture then steps the world by
 * one frame and reads that frame as an image. The tests change objects between captures and look
 * at the pixel where a camera projects a known world point, so projection and drawing are checked
 * against each other. Renderer statistics are read after a capture and belong to its frame.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "GlTestContext.h"
#include "core/Runtime.h"
#include "render/CameraComponent.h"
#include "render/GlRenderer.h"
#include "render/MeshRenderer.h"
#include "render/RenderSystem.h"
#include "render/Shader.h"
#include "render/StaticBatching.h"
#include "render/WorldTextRenderer.h"
#include "support/HeadlessWorld.h"

using namespace engine;
using testing_support::HeadlessWorld;

namespace {

// The box colour (1, 0, 0) is 255, 0, 0 at full strength. The bounds leave room for shading to
// darken it to about half, while the grey floor (about 128 in each channel) and white text fail on
// green and blue.
bool IsRed(Rgba8 p) { return p.r > 120 && p.g < 60 && p.b < 60; }

// A floor, a red box and a line of text, seen from above at 60 degrees.
class OffscreenScene : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_GL();
        renderer_ = GlRenderer::Create();
        ASSERT_TRUE(renderer_);
        system_ = std::make_unique<RenderSystem>(world_.runtime(), *renderer_);
        // Sets the size of the picture too: the tests expect captured images and screenshots of
        // 320 by 200.
        system_->SetViewportSize(Vec2(320, 200));

        GameObject* floor = world_.Create("Floor");
        auto* floorMesh = floor->AddComponent<MeshRenderer>();
        floorMesh->mesh = PrimitiveMesh::Plane;
        floorMesh->color = Color{0.5f, 0.5f, 0.55f, 1};

        box_ = world_.Create("Box");
        box_->transform().SetPosition(Vec3(2, 0.5f, 1));
        box_->transform().SetLocalScale(Vec3(1.5f));
        // No mesh kind is set here, so the box uses the component's default, as the crates further
        // down do. The draw call count relies on them sharing it.
        auto* boxMesh = box_->AddComponent<MeshRenderer>();
        boxMesh->color = Color{1, 0, 0, 1};

        GameObject* label = world_.Create("Label");
        label->transform().SetPosition(Vec3(-2, 1, -1));
        auto* text = label->AddComponent<WorldTextRenderer>();
        text->text = "HELLO";
        text->size = 1.0f;

        // The view serves only to work out a pose, which is copied to the object's transform. The
        // component's other settings, such as its field of view, stay at their defaults.
        const Camera view = Camera::LookingDownAt(Vec3(0), 60.0f, 12.0f);
        GameObject* cam = world_.Create("Camera");
        cam->transform().SetPositionAndRotation(view.position, view.rotation);
        cam->AddComponent<CameraComponent>();
    }
    void TearDown() override {
        // The system was built on the renderer, so it goes first, and both go before the world
        // whose runtime the system was given. GoogleTest also runs TearDown after a failed
        // assertion in SetUp, when these pointers may still be null and reset does nothing.
        system_.reset();
        renderer_.reset();
    }

    // Steps before reading, so whatever a test changed beforehand is in the picture. Each call
    // returns its own image, which lets a test hold two frames side by side. A failed read is
    // recorded but does not stop the test.
    RgbaImage Capture() {
        world_.Step();
        RgbaImage image;
        EXPECT_TRUE(renderer_->ReadPixels(image));
        return image;
    }

    HeadlessWorld world_;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<RenderSystem> system_;
    GameObject* box_ = nullptr;
};

TEST_F(OffscreenScene, BoxShowsItsColourWhereTheCameraPutsIt) {
    const RgbaImage image = Capture();
    ASSERT_EQ(image.Width(), 320);
    ASSERT_EQ(image.Height(), 200);

    std::set<uint32_t> colours;
    int red = 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const Rgba8 p = image.At(x, y);
            // Packs a pixel as 0xRRGGBB, so 255, 0, 0 becomes 0xFF0000. Alpha is left out, and two
            // pixels count as different only if their visible colour differs.
            colours.insert(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
            red += IsRed(p);
        }
    EXPECT_GT(colours.size(), 3u) << "the frame is blank";
    // A frame filled with one colour gives a set of size 1. The red count asks for a visible
    // patch, 100 of 64000 pixels, and not just a stray dot.
    EXPECT_GT(red, 100);

    // The camera component maps points as the picture shows them.
    CameraComponent* camera = CameraComponent::main();
    ASSERT_TRUE(camera);
    // Screen x and y are used directly as pixel indices, so the camera and the image must agree on
    // the origin and on the direction of the rows. A flipped picture would put the box elsewhere.
    const Vec3 centre = camera->WorldToScreenPoint(box_->transform().position());
    const Rgba8 atBox = image.At(int(centre.x), int(centre.y));
    EXPECT_TRUE(IsRed(atBox)) << "pixel at the box centre is " << int(atBox.r) << "," << int(atBox.g) << ","
                              << int(atBox.b);
    // A point of the floor well away from the box is not red.
    const Vec3 floor = system_->CurrentCamera().WorldToScreenPoint(Vec3(-3, 0, 3));
    EXPECT_FALSE(IsRed(image.At(int(floor.x), int(floor.y))));

    // The ray through the box's pixel goes through the box (it is what the picture shows there).
    const Ray ray = camera->ScreenPointToRay(Vec2(centre));
    const Vec3 toBox = box_->transform().position() - ray.origin;
    // Takes away the part of toBox that lies along the ray; the length of the rest is the distance
    // from the box centre to the ray. This holds only for a direction of length 1. With toBox (3,
    // 4, 0) and direction (1, 0, 0) the dot product is 3, leaving (0, 4, 0) and a distance of 4.
    EXPECT_LT(glm::length(toBox - ray.direction * glm::dot(toBox, ray.direction)), 0.05f);
}

TEST_F(OffscreenScene, MovingTheBoxMovesTheRedAndTextDrawsOverTheFloor) {
    const RgbaImage before = Capture();
    // Must be worked out before the move, since it projects the box's current position.
    const Vec3 oldCentre = system_->CurrentCamera().WorldToScreenPoint(box_->transform().position());
    box_->transform().SetPosition(Vec3(-3, 0.5f, 3));
    const RgbaImage after = Capture();
    const Vec3 newCentre = system_->CurrentCamera().WorldToScreenPoint(box_->transform().position());
    EXPECT_FALSE(IsRed(after.At(int(oldCentre.x), int(oldCentre.y))));
    EXPECT_TRUE(IsRed(after.At(int(newCentre.x), int(newCentre.y))));

    // White glyph pixels around the label's screen position.
    const Vec3 label = system_->CurrentCamera().WorldToScreenPoint(Vec3(-2, 1, -1));
    int bright = 0;
    // The window is 81 by 25 pixels around the label. Contains skips positions outside the image,
    // so a label near the edge is searched only where there are pixels.
    for (int y = int(label.y) - 12; y <= int(label.y) + 12; ++y)
        for (int x = int(label.x) - 40; x <= int(label.x) + 40; ++x)
            if (after.Contains(x, y)) {
                const Rgba8 p = after.At(x, y);
                // The floor colour is near 128, well under 220, so it does not count as text. The
                // label sets no colour, so this relies on the default being close to white.
                bright += p.r > 220 && p.g > 220 && p.b > 220;
            }
    EXPECT_GT(bright, 20) << "no text drawn near the label";
}

TEST_F(OffscreenScene, ScreenshotIsAnUprightPng) {
    const auto path = std::filesystem::temp_directory_path() / "render_test_shot.png";
    // Removes a picture left by an earlier run, which would otherwise satisfy the checks even if
    // nothing were written now.
    std::filesystem::remove(path);
    system_->RequestScreenshot(path);
    // The request is carried out within the next step, so the file must be complete when Step
    // returns.
    world_.Step();
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    // A PNG starts with an 8 byte signature, then the length and type of the IHDR chunk, then the
    // width at byte 16 and the height at byte 20. The zero fill makes a short file fail the
    // comparisons.
    char header[24] = {};
    file.read(header, sizeof header);
    EXPECT_EQ(std::string(header + 1, 3), "PNG");
    // PNG numbers have their high byte first. Each char goes through uint8_t because char may be
    // signed, and a byte above 127 would otherwise spread its sign into the higher bits. The bytes
    // 0, 0, 1, 64 give 256 + 64 = 320.
    const auto be32 = [&](int at) {
        return uint32_t(uint8_t(header[at])) << 24 | uint32_t(uint8_t(header[at + 1])) << 16 |
               uint32_t(uint8_t(header[at + 2])) << 8 | uint8_t(header[at + 3]);
    };
    EXPECT_EQ(be32(16), 320u);
    EXPECT_EQ(be32(20), 200u);
    if (!std::getenv("KEEP_SHOTS")) std::filesystem::remove(path);
}

TEST_F(OffscreenScene, MeshesAreBatchedByMaterialAndStaticBatchesDraw) {
    for (int i = 0; i < 30; ++i) {
        GameObject* o = world_.Create("Crate");
        // Lays the crates out in 5 rows of 6. For i = 13 the column is 1 and the row is 2, which
        // gives x = -2 and z = 0.
        o->transform().SetPosition(Vec3(float(i % 6) - 3.0f, 0.2f, float(i / 6) - 2.0f));
        o->transform().SetLocalScale(Vec3(0.3f));
        o->AddComponent<MeshRenderer>()->color = Color{0.2f, 0.8f, 0.2f, 1};
        // A second renderer on the same object, with another mesh and material, so it cannot share
        // a draw call with the boxes.
        auto* ball = o->AddComponent<MeshRenderer>();
        ball->mesh = PrimitiveMesh::Sphere;
        ball->material = MaterialId::AimVisual;
    }
    Capture();
    // Floor, boxes, spheres: one call each, plus one for the text.
    EXPECT_EQ(renderer_->Stats().drawCalls, 4u);

    GameObject* room = world_.Create("Room");
    box_->SetParent(room);
    EXPECT_NE(StaticBatching::Combine(*room), 0u);
    const RgbaImage image = Capture();
    const Vec3 centre = system_->CurrentCamera().WorldToScreenPoint(box_->transform().position());
    EXPECT_TRUE(IsRed(image.At(int(centre.x), int(centre.y)))) << "the batched box is drawn";
}

// Round shapes in a static batch are drawn each at the detail its size on screen calls for, as the
// same shapes drawn one by one are: the two pictures agree.
TEST_F(OffscreenScene, RoundShapesOfAStaticBatchDrawAsTheyDoUnbatched) {
    GameObject* room = world_.Create("Props");
    const struct {
        PrimitiveMesh mesh;
        Vec3 at;
        float size;
        Color color;
    } shapes[] = {
        {PrimitiveMesh::Sphere, Vec3(-4, 0.5f, 2), 0.4f, Color{0.9f, 0.9f, 0.1f, 1}}, // small: low detail
        {PrimitiveMesh::Sphere, Vec3(-1, 1, 3), 1.6f, Color{0.1f, 0.9f, 0.2f, 1}},    // middling
        {PrimitiveMesh::Sphere, Vec3(0, 2, -2), 5.0f, Color{0.2f, 0.3f, 0.9f, 1}},    // large: high
        {PrimitiveMesh::Cylinder, Vec3(3, 1, -1), 0.8f, Color{0.6f, 0.3f, 0.1f, 1}},
        {PrimitiveMesh::Capsule, Vec3(-3, 1, -1), 0.7f, Color{0.8f, 0.2f, 0.8f, 1}},
        {PrimitiveMesh::Sphere, Vec3(-60, 1, 0), 1.0f, Color{1, 1, 1, 1}}, // off screen
    };
    // All shapes hang under one root, because Combine works on a root object and what is below it.
    for (const auto& s : shapes) {
        GameObject* o = world_.Create("Shape", room);
        o->transform().SetPosition(s.at);
        o->transform().SetLocalScale(Vec3(s.size));
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = s.mesh;
        r->color = s.color;
    }
    const RgbaImage apart = Capture();
    // Kept now, because the next capture replaces the statistics.
    const uint32_t apartTriangles = renderer_->Stats().triangles;
    // A fatal check: if nothing were combined, both pictures would be drawn the same way and the
    // comparison would prove nothing.
    ASSERT_NE(StaticBatching::Combine(*room), 0u);
    const RgbaImage batched = Capture();
    int differing = 0;
    for (int y = 0; y < apart.Height(); ++y)
        for (int x = 0; x < apart.Width(); ++x) {
            const Rgba8 a = apart.At(x, y), b = batched.At(x, y);
            // Adds the differences of the three channels and counts the pixel if the sum is above
            // 24. Channels each 8 apart give exactly 24 and pass; one more step in any channel
            // counts.
            differing += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24;
        }
    EXPECT_LT(differing, 40) << "of " << apart.Width() * apart.Height() << " pixels";
    // Catches a batch drawn at one fixed detail even where the pixels hardly differ. The sphere
    // off screen must also count the same both ways.
    EXPECT_EQ(renderer_->Stats().triangles, apartTriangles) << "the same detail for each shape";
}

// The aim visual's material reads "_GlobalAimVisualAlpha": at 0 the cone is gone, at 1 it shows.
TEST_F(OffscreenScene, AimVisualFollowsItsGlobalShaderValue) {
    GameObject* cone = world_.Create("AimCone");
    cone->transform().SetPosition(Vec3(-2, 0.3f, 2));
    auto* mesh = cone->AddComponent<MeshRenderer>();
    mesh->material = MaterialId::AimVisual;
    mesh->color = Color{0, 1, 0, 1};
    // Captures anew on each call, so it sees the global value set just before.
    const auto greenAtCone = [&] {
        const RgbaImage image = Capture();
        const Vec3 at = CameraComponent::main()->WorldToScreenPoint(cone->transform().position());
        const Rgba8 p = image.At(int(at.x), int(at.y));
        return p.g > 150 && p.r < 120 && p.b < 120;
    };
    Shader::SetGlobalFloat("_GlobalAimVisualAlpha", 0.0f);
    EXPECT_FALSE(greenAtCone());
    Shader::SetGlobalFloat("_GlobalAimVisualAlpha", 1.0f);
    EXPECT_TRUE(greenAtCone());
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_GlobalAimVisualAlpha"), 1.0f);
    EXPECT_EQ(Shader::GetGlobalVector("_ParallaxPosition"), Vec4(0.0f)) << "never set reads as zero";
    // The checks above do not end the test on failure, so the value goes back to 0 either way.
    Shader::SetGlobalFloat("_GlobalAimVisualAlpha", 0.0f);
}

} // namespace
