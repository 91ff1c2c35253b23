// What the finished look relies on, read back from real frames: a wall in front of the target turns
// see-through so the target's colour shows at its screen position, a hit flash turns a model
// white, surface materials carry texture detail, blob shadows darken the floor, and particles show
// the frame of their sheet that they name.
#include <memory>

#include <gtest/gtest.h>

#include "GlTestContext.h"
#include "core/GameObject.h"
#include "core/Runtime.h"
#include "render/BlobShadow.h"
#include "render/CameraComponent.h"
#include "render/GlRenderer.h"
#include "render/MeshRenderer.h"
#include "render/ParticleSheet.h"
#include "render/ParticleSystem.h"
#include "render/RenderSystem.h"
#include "render/Shader.h"
#include "render/StaticBatching.h"
#include "support/HeadlessWorld.h"

using namespace engine;

namespace {

bool IsRed(Rgba8 p) { return p.r > 120 && p.g < 70 && p.b < 70; }

class Look : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_GL();
        renderer_ = GlRenderer::Create();
        ASSERT_TRUE(renderer_);
        system_ = std::make_unique<RenderSystem>(world_.runtime(), *renderer_);
        system_->SetViewportSize(Vec2(320, 200));
        const Camera view = Camera::LookingDownAt(Vec3(0), 60.0f, 14.0f);
        GameObject* cam = world_.Create("Camera");
        cam->transform().SetPositionAndRotation(view.position, view.rotation);
        cam->AddComponent<CameraComponent>();
        Shader::SetGlobalVector("_CutawayTarget", Vec4(0.0f));
    }
    void TearDown() override {
        Shader::SetGlobalVector("_CutawayTarget", Vec4(0.0f));
        system_.reset();
        renderer_.reset();
    }

    MeshRenderer* Box(const char* name, GameObject* parent, Vec3 at, Vec3 size, Color color,
                      MaterialId material = MaterialId::Standard) {
        GameObject* o = world_.Create(name, parent);
        o->transform().SetPosition(at);
        o->transform().SetLocalScale(size);
        auto* m = o->AddComponent<MeshRenderer>();
        m->color = color;
        m->material = material;
        return m;
    }
    RgbaImage Capture() {
        world_.Step();
        RgbaImage image;
        EXPECT_TRUE(renderer_->ReadPixels(image));
        return image;
    }
    // Red pixels in the 9 x 9 block round a world point.
    int RedAround(const RgbaImage& image, Vec3 world) {
        const Vec3 s = system_->CurrentCamera().WorldToScreenPoint(world);
        int red = 0;
        for (int y = int(s.y) - 4; y <= int(s.y) + 4; ++y)
            for (int x = int(s.x) - 4; x <= int(s.x) + 4; ++x)
                if (image.Contains(x, y)) red += IsRed(image.At(x, y));
        return red;
    }

    testing_support::HeadlessWorld world_;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<RenderSystem> system_;
};

TEST_F(Look, AWallBetweenCameraAndTargetTurnsSeeThroughOnlyWhileTheCutawayIsOn) {
    // The camera looks from -z; a tall wall stands on the line of sight to the red target.
    GameObject* room = world_.Create("Room");
    Box("Floor", room, Vec3(0, -0.25f, 0), Vec3(20, 0.5f, 20), Color{0.4f, 0.45f, 0.4f, 1}, MaterialId::Ground);
    Box("Wall", room, Vec3(0, 2.0f, -1.3f), Vec3(8, 4, 0.8f), Color{0.5f, 0.5f, 0.5f, 1}, MaterialId::Rock);
    StaticBatching::Combine(*room);
    MeshRenderer* target = Box("Target", nullptr, Vec3(0, 0.8f, 0), Vec3(0.8f, 1.6f, 0.8f), Color{1, 0, 0, 1});
    const Vec3 aim = target->transform().position();

    EXPECT_EQ(RedAround(Capture(), aim), 0) << "the wall hides the target";
    Shader::SetGlobalVector("_CutawayTarget", Vec4(aim, 2.2f));
    const int seen = RedAround(Capture(), aim);
    EXPECT_GT(seen, 81 / 2) << "most of the target shows through the wall";
    // A wall just behind the target stays whole, though its top is nearer the eye than the target.
    GameObject* back = world_.Create("Back");
    Box("BackWall", back, Vec3(0, 2.0f, 1.3f), Vec3(8, 4, 0.8f), Color{0, 0, 1, 1});
    StaticBatching::Combine(*back);
    {
        const RgbaImage image = Capture();
        const Vec3 s = system_->CurrentCamera().WorldToScreenPoint(Vec3(0, 3.2f, 0.9f));
        int holes = 0;
        for (int y = int(s.y) - 3; y <= int(s.y) + 3; ++y)
            for (int x = int(s.x) - 3; x <= int(s.x) + 3; ++x) holes += image.At(x, y).b < 100;
        EXPECT_EQ(holes, 0) << "the wall behind the target shows through";
    }
    Runtime::Destroy(back);
    // The target itself never cuts away, however close it is to the line.
    target->transform().SetPosition(Vec3(0, 0.8f, 3));
    Shader::SetGlobalVector("_CutawayTarget", Vec4(Vec3(0, 0.8f, 6), 2.2f));
    EXPECT_GT(RedAround(Capture(), target->transform().position()), 70);
}

// Round props of a static batch cut away like walls when any part of them reaches the cut-away's
// reach of the line of sight, though their centre lies beyond it; those far from it stay whole.
TEST_F(Look, ARoundPropCutsAwayWherePartOfItIsInTheWay) {
    GameObject* room = world_.Create("Room");
    Box("Floor", room, Vec3(0, -0.25f, 0), Vec3(20, 0.5f, 20), Color{0.4f, 0.45f, 0.4f, 1}, MaterialId::Ground);
    const Vec3 aim(0, 0.8f, 0);
    const Vec3 eye = system_->CurrentCamera().position;
    // Halfway along the line of sight and 3 units to its side, radius 1.5: its near side is 1.5
    // from the line, within the cut-away's 2.2.
    const Vec3 nearCentre = 0.5f * (eye + aim) + Vec3(3, 0, 0);
    MeshRenderer* nearBall = Box("Crown", room, nearCentre, Vec3(3), Color{0.2f, 0.6f, 0.2f, 1}, MaterialId::Foliage);
    nearBall->mesh = PrimitiveMesh::Sphere;
    const Vec3 farCentre(-5, 1, 4);
    MeshRenderer* farBall = Box("Bush", room, farCentre, Vec3(1.5f), Color{0.2f, 0.6f, 0.2f, 1}, MaterialId::Foliage);
    farBall->mesh = PrimitiveMesh::Sphere;
    StaticBatching::Combine(*room);

    const RgbaImage whole = Capture();
    Shader::SetGlobalVector("_CutawayTarget", Vec4(aim, 2.2f));
    const RgbaImage cut = Capture();
    const auto changedAround = [&](Vec3 centre, float radius) {
        const Camera& camera = system_->CurrentCamera();
        const Vec3 s = camera.WorldToScreenPoint(centre);
        const float r = glm::length(Vec2(camera.WorldToScreenPoint(centre + camera.Right() * radius)) - Vec2(s));
        int changed = 0;
        for (int y = int(s.y - r); y <= int(s.y + r); ++y)
            for (int x = int(s.x - r); x <= int(s.x + r); ++x)
                if (whole.Contains(x, y)) {
                    const Rgba8 a = whole.At(x, y), b = cut.At(x, y);
                    changed += a.r != b.r || a.g != b.g || a.b != b.b;
                }
        return changed;
    };
    EXPECT_GT(changedAround(nearCentre, 1.5f), 10) << "the prop's side in the way is see-through";
    EXPECT_EQ(changedAround(farCentre, 0.75f), 0) << "a prop away from the line stays whole";
}

TEST_F(Look, AFlashedModelDrawsWhiteAndSurfacesCarryDetail) {
    Box("Floor", nullptr, Vec3(0, -0.25f, 0), Vec3(20, 0.5f, 20), Color{0.4f, 0.45f, 0.4f, 1}, MaterialId::Ground);
    MeshRenderer* body = Box("Body", nullptr, Vec3(0, 0.5f, 0), Vec3(1.5f), Color{1, 0, 0, 1});
    EXPECT_GT(RedAround(Capture(), Vec3(0, 0.5f, 0)), 60);
    body->flash = 1.0f;
    const RgbaImage flashed = Capture();
    const Vec3 s = system_->CurrentCamera().WorldToScreenPoint(Vec3(0, 0.5f, 0));
    const Rgba8 p = flashed.At(int(s.x), int(s.y));
    EXPECT_GT(p.g, 200) << "a flashed model reads white, not red";
    EXPECT_GT(p.b, 200);

    // The textured floor is not one flat colour: its texels vary across a patch.
    int lo = 255, hi = 0;
    for (int x = 20; x < 80; ++x) {
        const Rgba8 q = flashed.At(x, 30);
        lo = std::min<int>(lo, q.g);
        hi = std::max<int>(hi, q.g);
    }
    EXPECT_GT(hi - lo, 12);
}

TEST_F(Look, ABlobShadowDarkensTheFloorUnderItsObject) {
    Box("Floor", nullptr, Vec3(0, -0.25f, 0), Vec3(20, 0.5f, 20), Color{0.6f, 0.6f, 0.6f, 1});
    GameObject* flyer = world_.Create("Flyer");
    flyer->transform().SetPosition(Vec3(0, 3, 0));
    const Vec3 s = system_->CurrentCamera().WorldToScreenPoint(Vec3(0, 0, 0));
    const int before = Capture().At(int(s.x), int(s.y)).r;
    BlobShadow::Ensure(*flyer, 1.0f);
    EXPECT_EQ(&BlobShadow::Ensure(*flyer, 3.0f), flyer->GetComponent<BlobShadow>()) << "one shadow per object";
    const int under = Capture().At(int(s.x), int(s.y)).r;
    EXPECT_LT(under, before - 25) << "the floor under the object darkens";
}

TEST_F(Look, AParticleShowsTheCellOfItsSheetFrame) {
    // A 4 x 2 sheet of solid cells, each its own colour; frames run along the top row first. Its
    // image has rows bottom first, so the top row of cells is the upper half of the data.
    const Rgba8 cells[8] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},   {255, 255, 0, 255},
                            {255, 0, 255, 255}, {0, 255, 255, 255}, {255, 128, 0, 255}, {128, 0, 255, 255}};
    RgbaImage image;
    constexpr int kCell = 8;
    image.Resize(4 * kCell, 2 * kCell);
    for (int y = 0; y < 2 * kCell; ++y)
        for (int x = 0; x < 4 * kCell; ++x) {
            const Rgba8 c = cells[(1 - y / kCell) * 4 + x / kCell];
            uint8_t* p = image.Data() + (static_cast<size_t>(y) * 4 * kCell + static_cast<size_t>(x)) * 4;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    ParticleSheets::Shared().Set("TestCells", 4, 2, std::move(image));

    GameObject* emitter = world_.Create("Emitter");
    emitter->transform().SetPosition(Vec3(0, 1, 0));
    auto* ps = emitter->AddComponent<ParticleSystem>();
    ps->playing = false;
    ps->startSpeed = 0;
    ps->startLifetime = 100;
    ps->startSize = ps->endSize = 3;
    ps->startColor = ps->endColor = Color{1, 1, 1, 1};
    ps->sheet = "TestCells";
    ps->Emit(1);
    const Vec3 s = system_->CurrentCamera().WorldToScreenPoint(Vec3(0, 1, 0));
    struct Case {
        int frame;
        int cell;
    } cases[] = {{0, 0}, {1, 1}, {3, 3}, {4, 4}, {6, 6}, {7, 7}, {9, 1} /* past the last: wraps */};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        ps->sheetFrame = c.frame;
        const Rgba8 p = Capture().At(int(s.x), int(s.y));
        const Rgba8 want = cells[c.cell];
        EXPECT_NEAR(p.r, want.r, 12);
        EXPECT_NEAR(p.g, want.g, 12);
        EXPECT_NEAR(p.b, want.b, 12);
    }

    // A sheet nobody added: the particle draws as its plain shape in its own colour.
    ps->sheet = "NoSuchSheet";
    ps->startColor = ps->endColor = Color{0, 0, 0, 1};
    const Rgba8 plain = Capture().At(int(s.x), int(s.y));
    EXPECT_LT(plain.r + plain.g + plain.b, 30);
}

} // namespace
