/*
 * Checks what the render system collects each frame, using a renderer that yields no pixels, so no
 * graphics context is needed. Tests create components in a headless world and step it; the system
 * then fills a draw list, which the tests read back. A change to a component shows in the list
 * only after another step, whereas the current camera is asked for directly. The last tests count
 * drawn frames against simulated ones to check frame pacing.
 */
#include <gtest/gtest.h>

#include "core/Runtime.h"
#include "math/Rotation.h"
#include "render/CameraComponent.h"
#include "render/DrawContributor.h"
#include "render/LineRenderer.h"
#include "render/MeshRenderer.h"
#include "render/NullRenderer.h"
#include "render/ParticleSystem.h"
#include "render/RenderSystem.h"
#include "render/TrailRenderer.h"
#include "render/WorldTextRenderer.h"
#include "support/HeadlessWorld.h"

using namespace engine;
using testing_support::HeadlessWorld;

namespace {

// Member order matters: the system is built from the world's runtime and the renderer, so it is
// declared last and is destroyed first.
struct RenderWorld {
    HeadlessWorld world;
    NullRenderer renderer;
    RenderSystem system{world.runtime(), renderer};
    const DrawList& list() const { return system.drawList(); }
};

TEST(RenderSystem, MeshRenderersDrawWhileActiveAndEnabledAtTheirWorldPose) {
    RenderWorld w;
    GameObject* pivot = w.world.Create("Pivot");
    pivot->transform().SetPosition(Vec3(5, 0, 0));
    pivot->transform().SetRotation(Rotation::Euler(0, 90, 0));
    GameObject* part = w.world.Create("Arm", pivot);
    part->transform().SetLocalPosition(Vec3(0, 0, 2));
    auto* mesh = part->AddComponent<MeshRenderer>();
    mesh->mesh = PrimitiveMesh::Capsule;
    mesh->color = Color{1, 0, 0, 1};

    w.world.Step();
    ASSERT_EQ(w.list().Meshes().size(), 1u);
    // The matrix is stored by columns, so world[3] holds the position. The arm's local (0, 0, 2)
    // turns into (2, 0, 0), and the pivot's (5, 0, 0) makes it (7, 0, 0). The reference points
    // into the list and is used only before the next step.
    const MeshInstance& m = w.list().Meshes()[0];
    EXPECT_EQ(m.mesh, PrimitiveMesh::Capsule);
    EXPECT_EQ(m.color, (Color{1, 0, 0, 1}));
    // Local +z turned 90 degrees about y points along +x.
    EXPECT_NEAR(m.world[3].x, 7.0f, 1e-4f);
    EXPECT_NEAR(m.world[3].z, 0.0f, 1e-4f);

    // Only the position changes. The pivot keeps its turn, so the arm ends at x = 0 + 2.
    pivot->transform().SetPosition(Vec3(0, 0, 0));
    w.world.Step();
    EXPECT_NEAR(w.list().Meshes()[0].world[3].x, 2.0f, 1e-4f); // follows the pivot

    // Each case hides the mesh one way and then undoes it, so the next case starts from a visible
    // mesh again and a failure cannot be blamed on the case before.
    struct Case {
        const char* what;
        std::function<void()> apply, undo;
    };
    const Case cases[] = {
        {"component disabled", [&] { mesh->SetEnabled(false); }, [&] { mesh->SetEnabled(true); }},
        {"object inactive", [&] { part->SetActive(false); }, [&] { part->SetActive(true); }},
        {"parent inactive", [&] { pivot->SetActive(false); }, [&] { pivot->SetActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.apply();
        w.world.Step();
        EXPECT_EQ(w.list().Meshes().size(), 0u);
        c.undo();
        w.world.Step();
        EXPECT_EQ(w.list().Meshes().size(), 1u);
    }
    Runtime::Destroy(part);
    w.world.Step(2);
    EXPECT_EQ(w.list().Meshes().size(), 0u);
    // An empty list would also fit a component that is merely hidden. The count shows that the
    // system has let go of it.
    EXPECT_EQ(w.system.componentCount(), 0u);
}

TEST(RenderSystem, ComponentsMadeBeforeTheSystemAreFound) {
    HeadlessWorld world;
    world.Create("Box")->AddComponent<MeshRenderer>();
    // A disabled component that exists before the system does must not be drawn just because it
    // was found.
    world.Create("Hidden")->AddComponent<MeshRenderer>()->SetEnabled(false);
    NullRenderer renderer;
    // Built after the objects on purpose: the system has to look for components already in the
    // world as well as follow new ones.
    RenderSystem system(world.runtime(), renderer);
    world.Step();
    EXPECT_EQ(system.drawList().Meshes().size(), 1u);
    EXPECT_EQ(renderer.Stats().meshInstances, 1u);
}

TEST(RenderSystem, DrawsThroughTheMainCameraComponentElseTheSetCamera) {
    RenderWorld w;
    w.system.SetViewportSize(Vec2(640, 360));
    Camera fallback = Camera::LookingDownAt(Vec3(0), 60.0f, 12.0f);
    // With no camera component in the world yet, this camera is the one in use.
    w.system.SetCamera(fallback);
    EXPECT_EQ(w.system.CurrentCamera().position, fallback.position);
    // The size comes from the system's viewport and not from the camera passed in, which was given
    // none here.
    EXPECT_EQ(w.system.CurrentCamera().viewportSize, Vec2(640, 360));

    GameObject* a = w.world.Create("CamA");
    a->transform().SetPosition(Vec3(0, 10, -5));
    a->transform().SetRotation(Rotation::Euler(60, 0, 0));
    auto* camA = a->AddComponent<CameraComponent>();
    camA->fieldOfView = 40.0f;
    GameObject* b = w.world.Create("CamB");
    b->transform().SetPosition(Vec3(3, 3, 3));
    auto* camB = b->AddComponent<CameraComponent>();

    // Both components are enabled and neither has been chosen, so the one made first is used, with
    // its pose taken from the object's transform.
    const Camera c = w.system.CurrentCamera();
    EXPECT_EQ(c.position, Vec3(0, 10, -5));
    EXPECT_FLOAT_EQ(c.fieldOfView, 40.0f);
    // For two vectors of length 1 a dot product of 1 means the same direction.
    EXPECT_NEAR(glm::dot(c.Forward(), Rotation::Euler(60, 0, 0) * Vec3(0, 0, 1)), 1.0f, 1e-5f);

    w.system.SetMainCamera(camB);
    EXPECT_EQ(w.system.CurrentCamera().position, Vec3(3, 3, 3));
    camB->SetEnabled(false); // a disabled main camera gives way to the first enabled one
    EXPECT_EQ(w.system.CurrentCamera().position, Vec3(0, 10, -5));
    // This leaves only camB, which is disabled, so the system falls back to the camera set at the
    // start.
    Runtime::Destroy(a);
    w.world.Step();
    EXPECT_EQ(w.system.CurrentCamera().position, fallback.position);
}

TEST(RenderSystem, StaticBatchReplacesItsMeshesAndGoesWithItsRoot) {
    RenderWorld w;
    GameObject* room = w.world.Create("Room");
    for (int i = 0; i < 4; ++i) w.world.Create("Wall", room)->AddComponent<MeshRenderer>();
    // Stands outside the room, so it must stay a mesh of its own when the room is batched.
    w.world.Create("Enemy")->AddComponent<MeshRenderer>();
    w.world.Step();
    EXPECT_EQ(w.list().Meshes().size(), 5u);

    const StaticBatchId batch = w.system.BatchStatic(*room);
    EXPECT_NE(batch, 0u);
    w.world.Step();
    // The four walls have left the mesh list and only the enemy remains; the walls are now drawn
    // through the batch.
    EXPECT_EQ(w.list().Meshes().size(), 1u);
    ASSERT_EQ(w.list().StaticBatches().size(), 1u);
    EXPECT_EQ(w.list().StaticBatches()[0], batch);
    EXPECT_EQ(w.system.BatchStatic(*room), 0u) << "already batched meshes are not merged twice";

    // Nothing removes the batch by its id. Destroying the root has to be enough, or the walls
    // would go on being drawn without their objects.
    Runtime::Destroy(room);
    w.world.Step(2);
    EXPECT_TRUE(w.list().StaticBatches().empty());
}

TEST(RenderSystem, LinesTrailsParticlesAndTextReachTheList) {
    RenderWorld w;
    auto* line = w.world.Create("Beam")->AddComponent<LineRenderer>();
    const Vec3 beam[] = {{0, 1, 0}, {0, 1, 10}};
    // Two points, so the start width belongs to the first and the end width to the second.
    line->SetPositions(beam);
    line->startWidth = 0.2f;
    line->endWidth = 0.0f;

    GameObject* bullet = w.world.Create("Bullet");
    auto* trail = bullet->AddComponent<TrailRenderer>();
    trail->time = 0.1f;

    auto* sparks = w.world.Create("Sparks")->AddComponent<ParticleSystem>();
    sparks->maxParticles = 8;
    sparks->startLifetime = 0.05f;
    sparks->Emit(20); // more than the pool holds

    auto* label = w.world.Create("Damage")->AddComponent<WorldTextRenderer>();
    label->text = "42";

    // Four steps at 60 frames per second are about 0.067 s: longer than the sparks live (0.05 s)
    // but shorter than the trail's time (0.1 s).
    for (int i = 0; i < 4; ++i) {
        bullet->transform().Translate(Vec3(0, 0, 1));
        w.world.Step();
    }
    const DrawList& list = w.list();
    // One ribbon for the beam and one for the trail. The width checks below rely on the beam
    // coming first.
    ASSERT_EQ(list.Ribbons().size(), 2u);
    const auto points = list.RibbonPoints();
    // The line tapers from start to end width.
    EXPECT_FLOAT_EQ(points[list.Ribbons()[0].first].width, 0.2f);
    EXPECT_FLOAT_EQ(points[list.Ribbons()[0].first + 1].width, 0.0f);
    EXPECT_EQ(list.Particles().size(), 0u) << "lifetime 0.05 s has passed";
    EXPECT_EQ(sparks->aliveCount(), 0);
    ASSERT_EQ(list.WorldTexts().size(), 1u);
    // Text works the same way: the list keeps the characters, and each entry refers to them by
    // offset and length.
    EXPECT_EQ(list.Text(list.WorldTexts()[0].textOffset, list.WorldTexts()[0].textLength), "42");

    // The trail keeps only the points younger than its time: 0.1 s at 60 frames per second.
    EXPECT_GE(trail->pointCount(), 2u);
    // At 60 frames per second 0.1 s covers 6 frames, and one more point is allowed for the current
    // position.
    EXPECT_LE(trail->pointCount(), 7u);
    // Twenty frames are about 0.33 s, over three times the trail's time. At most the point at the
    // current position may remain.
    w.world.Step(20); // standing still, the old points expire
    EXPECT_LE(trail->pointCount(), 1u);

    // The earlier sparks have died, so the pool is empty again. Of the 20 asked for, 8 fit and the
    // rest are dropped.
    sparks->Emit(20);
    EXPECT_EQ(sparks->aliveCount(), 8);
}

// A trail keeps at most maxPoints, newest first and in order, whether its points fit the inline
// buffer or not, and starts afresh when its size changes.
TEST(RenderSystem, ATrailKeepsItsNewestPointsUpToItsSize) {
    for (const int size : {2, 16, 64, 65, 200}) {
        RenderWorld w;
        GameObject* bullet = w.world.Create("Bullet");
        auto* trail = bullet->AddComponent<TrailRenderer>();
        // Long enough that no point expires, since the longest run is 210 frames. With a minimum
        // distance of 0 as well, each frame adds a point and only maxPoints limits the trail.
        trail->time = 100.0f;
        trail->maxPoints = size;
        trail->minVertexDistance = 0.0f;
        // Ten frames more than the trail can hold, so the oldest points have to be pushed out.
        const int frames = size + 10;
        for (int i = 1; i <= frames; ++i) {
            // The height of z is the frame number, so a point's position tells when it was added.
            bullet->transform().SetPosition(Vec3(0, 0, float(i)));
            w.world.Step();
        }
        EXPECT_EQ(trail->pointCount(), size_t(size)) << "maxPoints " << size;
        const DrawList& list = w.list();
        ASSERT_EQ(list.Ribbons().size(), 1u);
        const auto points = list.RibbonPoints();
        const size_t first = list.Ribbons()[0].first;
        ASSERT_EQ(list.Ribbons()[0].count, size_t(size));
        // For size 16 there are 26 frames: k = 0 must be at z = 26 and k = 15 at z = 11, with
        // points 1 to 10 gone.
        for (size_t k = 0; k < size_t(size); ++k)
            ASSERT_FLOAT_EQ(points[first + k].position.z, float(frames - int(k))) << "maxPoints " << size << ", age " << k;

        // Picks a size that differs from the current one, so the largest trail shrinks to 8 and
        // the others grow to 200.
        trail->maxPoints = size == 200 ? 8 : 200;
        w.world.Step();
        EXPECT_EQ(trail->pointCount(), 1u) << "a new size starts a new trail";
    }
}

TEST(RenderSystem, ContributorsAddAfterComponentsAndScreenshotFailsLoudlyWithoutCapture) {
    RenderWorld w;
    struct Hud : DrawContributor {
        int calls = 0;
        void Contribute(DrawList& list, const Camera&) override {
            ++calls;
            list.AddUiQuad(Vec2(0), Vec2(10), Color{});
        }
    } hud;
    w.system.AddContributor(&hud);
    // Added twice on purpose: the contributor must still be called once per frame, or its quad
    // would be drawn double.
    w.system.AddContributor(&hud);
    w.world.Step();
    EXPECT_EQ(hud.calls, 1);
    EXPECT_EQ(w.list().UiElements().size(), 1u);
    // The system was given a plain pointer, and hud is declared after w and so is destroyed before
    // it. Removing it here keeps the pointer from outliving the object.
    w.system.RemoveContributor(&hud);

    w.world.ExpectError("no rendered frame to capture");
    w.system.RequestScreenshot("/tmp/never-written.png");
    w.world.Step();
    EXPECT_TRUE(w.world.SawLine("no rendered frame to capture"));
    // A failed request is dropped and not kept for the next frame, so it does not raise the same
    // error again and again.
    EXPECT_FALSE(w.system.screenshotPending());
}

} // namespace

namespace {

TEST(RenderSystem, PacedFramesAreDrawnAtMostOncePerIntervalWhileEveryFrameSteps) {
    struct Case {
        const char* name;
        float frameTime;
        float interval;
        uint64_t drawnPerSecond;
    };
    // Where the frame time equals the interval, every frame must be drawn. If rounding made a
    // frame seem too early, every other one would be lost and the count would fall to about 15.
    const Case cases[] = {{"60 fps unpaced", 1.0f / 60, 0, 60},
                          {"60 fps paced to 30", 1.0f / 60, 1.0f / 30, 30},
                          {"30 fps paced to 30", 1.0f / 30, 1.0f / 30, 30},
                          {"144 fps paced to 30", 1.0f / 144, 1.0f / 30, 29}}; // every fifth of 144: 28.8
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessWorld world(c.frameTime);
        NullRenderer renderer;
        RenderSystem system{world.runtime(), renderer};
        system.SetFrameInterval(c.interval);
        world.Advance(1.0);
        const uint64_t steps = world.runtime().time().frameCount;
        // The slack of one frame covers where the first drawn frame falls and the rounding of
        // summed frame times.
        EXPECT_NEAR(static_cast<double>(system.framesDrawn()), static_cast<double>(c.drawnPerSecond), 1.0);
        EXPECT_NEAR(static_cast<double>(steps), 1.0 / c.frameTime, 1.0); // the simulation never skips
    }
}

TEST(RenderSystem, AScreenshotDrawsItsFrameThroughThePacing) {
    HeadlessWorld world(1.0f / 60);
    NullRenderer renderer;
    RenderSystem system{world.runtime(), renderer};
    system.SetFrameInterval(1.0f / 30);
    world.Step(2);
    ASSERT_EQ(system.framesDrawn(), 1u);
    // The next frame is skipped only if the last one was drawn. If the second step was the skipped
    // one, one more step draws a frame and puts the pacing in the right place.
    if (!system.drewLastFrame()) world.Step(); // so the next frame is one pacing would skip
    world.ExpectError("paced.png"); // the null backend has no pixels to write
    system.RequestScreenshot(testing::TempDir() + "paced.png");
    world.Step();
    // Without the request this frame would have been skipped, so the request itself must have
    // forced the drawing, even though the save then fails.
    EXPECT_TRUE(system.drewLastFrame());
}

} // namespace
