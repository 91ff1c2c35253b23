/*
 * Checks where the player camera goes and how much it sees: the look-ahead offset worked out from
 * the move and aim vectors, the rig that eases towards the player plus that offset, and the helper
 * that fits field of view and distance to the screen's shape. The rig tests go through RigFixture
 * and advance game time before reading the rig, while the offset and helper tests call their
 * methods directly without stepping the world. The rig's position filter is static and would
 * outlast a test's world, so the fixture clears it.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "core/Transform.h"
#include "player/AspectRatioCameraHelper.h"
#include "player/FollowPlayer.h"
#include "game/player/PlayerWorld.h"
#include "render/Camera.h"
#include "render/CameraComponent.h"

using engine::Vec3;
using playertest::PlayerWorld;

namespace {

TEST(Camera, LookAheadFavoursTheAim) {
    struct Case {
        Vec3 move, aim, expected;
    };
    // With only one of the two vectors set, its full reach applies: 1.5 for movement or 3 for aim.
    // The blend comes in when both are set, where x is 1.5 x 0.15 = 0.225 and z is 3 x 0.85 =
    // 2.55.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {{1, 0, 0}, {0, 0, 0}, {1.5f, 0, 0}},
        {{0, 0, 0}, {0, 0, 1}, {0, 0, 3}},
        {{1, 0, 0}, {0, 0, 1}, {0.225f, 0, 2.55f}}, // Lerp(m*1.5, a*3, 0.85)
    };
    PlayerWorld w;
    SinglePlayerNetworkedPlayer* p = w.MakePlayer();
    for (const Case& c : cases) {
        p->moveOffset = c.move;
        p->attackOffset = c.aim;
        const Vec3 o = p->CameraOffset();
        EXPECT_NEAR(o.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(o.z, c.expected.z, 1e-5f);
    }
}

struct RigFixture {
    explicit RigFixture(PlayerWorld& w) {
        engine::GameObject* o = w.world.Create(FollowPlayer::kRigName);
        rig = o->AddComponent<FollowPlayer>();
        player = w.MakePlayer({10, 0, 10});
        rig->SetPlayer(player);
    }
    // A filter left in place would go on clamping rigs in later tests.
    ~RigFixture() { FollowPlayer::cameraFilter = nullptr; }
    FollowPlayer* rig;
    SinglePlayerNetworkedPlayer* player;
};

TEST(Camera, RigEasesOutToTheLookAheadAndBackSlowly) {
    PlayerWorld w;
    RigFixture f(w);
    f.player->LockMovement(true); // keep the offsets as set
    f.player->attackOffset = Vec3(0, 0, 1);
    w.world.Advance(10);
    // d' = -0.5 d^2 from 3: 1 / (1/3 + 5) = 0.19 left after 10 s.
    EXPECT_NEAR(f.rig->offset.z, 3 - 0.19f, 0.02f);
    EXPECT_NEAR(f.rig->transform().position().z, 10 + 3 - 0.19f, 0.05f);
    f.player->attackOffset = Vec3(0);
    w.world.Advance(2);
    const float after2 = f.rig->offset.z;
    w.world.Advance(2);
    // The approach slows with the square of the distance left.
    EXPECT_GT(after2 - f.rig->offset.z, 0);
    // The return starts near 2.81, not 3, so 3 - after2 overstates the first two seconds' travel
    // by about 0.19 and the comparison is that much looser.
    EXPECT_LT(after2 - f.rig->offset.z, 3 - after2);
    EXPECT_GT(f.rig->offset.z, 0);
}

TEST(Camera, BoundsClampTheTarget) {
    PlayerWorld w;
    RigFixture f(w);
    // The player stands at x = 10, so a cap of 8 moves the target and has to raise
    // outOfCameraBounds.
    FollowPlayer::cameraFilter = [](Vec3 p) { return Vec3(std::min(p.x, 8.0f), p.y, p.z); };
    w.world.Step(FollowPlayer::kForcedFrames + 1); // the spawn holds the rig for five frames
    EXPECT_TRUE(f.rig->outOfCameraBounds);
    EXPECT_FLOAT_EQ(f.rig->filteredTargetPos.x, 8);
    w.world.Advance(5);
    EXPECT_NEAR(f.rig->transform().position().x, 8, 0.01f);
}

TEST(Camera, FieldOfViewFollowsTheAspectRatio) {
    PlayerWorld w;
    engine::GameObject* cam = w.world.Create("Cam");
    auto* helper = cam->AddComponent<AspectRatioCameraHelper>();
    helper->iPadFieldOfView = 60;
    helper->iPhoneFieldOfView = 50;
    helper->iPhoneXFieldOfView = 40;
    struct Case {
        float aspect, fov;
    };
    // Between 4:3 and 16:9 the angle is blended linearly by ratio: 1.5 lies (1.5 - 1.333) / (1.778
    // - 1.333) = 0.375 of the way, giving 60 - 0.375 x 10 = 56.25. Below 4:3 and above 19.5:9 the
    // end values hold.
    const Case cases[] = {{1.0f, 60},  {4.0f / 3.0f, 60},   {1.5f, 56.25f}, {16.0f / 9.0f, 50},
                          {19.5f / 9.0f, 40}, {21.0f / 9.0f, 40}};
    for (const Case& c : cases) EXPECT_NEAR(helper->FieldOfViewFor(c.aspect), c.fov, 0.01f) << c.aspect;
}

// The camera as the rig carries it: on a screen too narrow to show minHalfWidth either side of the
// point it looks at, it backs off along its view until it does, and still looks at that point;
// wider screens (the recorded runs are 16:9) keep it where the rig put it.
TEST(Camera, ANarrowScreenBacksTheCameraOffToSeeTheRoomAcross) {
    PlayerWorld w;
    engine::GameObject* rig = w.world.Create("Rig");
    engine::GameObject* cam = w.world.Create("Cam", rig);
    // Looking down at 60 degrees from a height of 15, the view meets the ground 15 / sin 60 = 17.3
    // away. At 58 degrees a square screen then shows 17.3 x tan 29 = 9.6 either side, more than
    // 8.5, so even that one stays put.
    cam->transform().SetLocalPosition(Vec3(0, 15, -8.5f));
    cam->transform().SetLocalEulerAngles(Vec3(60, 0, 0));
    auto* camera = cam->AddComponent<engine::CameraComponent>();
    auto* helper = cam->AddComponent<AspectRatioCameraHelper>();
    helper->iPadFieldOfView = 58;
    helper->iPhoneFieldOfView = 50;
    helper->iPhoneXFieldOfView = 44;
    helper->minHalfWidth = 8.5f;
    // Follows the pixel's ray to the plane y = 0. The ray must point downwards, or the division
    // yields a point behind the camera or none.
    const auto groundAt = [](const engine::Camera& view, engine::Vec2 pixel) {
        const engine::Ray ray = view.ScreenPointToRay(pixel);
        return ray.origin + ray.direction * (-ray.origin.y / ray.direction.y);
    };
    struct Case {
        engine::Vec2 screen;
        bool backsOff;
    };
    const Case cases[] = {{{1280, 720}, false}, {{2048, 1536}, false}, {{1000, 1000}, false},
                          {{1080, 1920}, true}, {{1080, 2400}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        // Apply moves the camera, so each case starts again from the rig's position, and the point
        // looked at is taken before the call.
        cam->transform().SetLocalPosition(Vec3(0, 15, -8.5f));
        const Vec3 lookedAt = groundAt(camera->ToCamera(c.screen), c.screen * 0.5f);
        helper->aspRatio = c.screen.x / c.screen.y;
        helper->Apply();
        const engine::Camera view = camera->ToCamera(c.screen);
        EXPECT_EQ(cam->transform().localPosition() != Vec3(0, 15, -8.5f), c.backsOff);
        const Vec3 centre = groundAt(view, c.screen * 0.5f);
        EXPECT_NEAR(glm::length(centre - lookedAt), 0.0f, 1e-3f) << "still looks at the same point";
        const float halfWidth = glm::length(groundAt(view, {c.screen.x, c.screen.y * 0.5f}) - centre);
        if (c.backsOff) {
            EXPECT_NEAR(halfWidth, 8.5f, 0.05f);
        } else {
            EXPECT_GT(halfWidth, 8.5f);
        }
    }
}

} // namespace
