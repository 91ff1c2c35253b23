// The boss room's introduction against a real camera rig: the swing to the featured enemy with its
// zoom, the enemy's own introduction, the swing back, and the release of gameplay.
#include <gtest/gtest.h>

#include "RoomFixture.h"
#include "core/GameObject.h"
#include "core/Time.h"
#include "player/FollowPlayer.h"
#include "player/GameCamera.h"
#include "render/CameraComponent.h"
#include "services/GameOptions.h"
#include "session/BossRoom.h"
#include "support/HeadlessWorld.h"

namespace {

using room_fixture::FakeEnemy;

// An enemy whose introduction lasts until the test ends it.
class IntroEnemy : public FakeEnemy {
public:
    // Tells which enemy was featured, and that it was featured once.
    int introsStarted = 0;
    void DoIntroStuff() override {
        ++introsStarted;
        // Stays true until a test clears it, so the length of the introduction is under the test's
        // control.
        intro = true;
    }
};

// A room with a camera rig and two enemies on opposite sides of the origin along x, so the rig's x
// alone shows whom the camera is turning to.
struct BossRoomWorld : ::testing::Test {
    testing_support::HeadlessWorld w{1.0f / 60.0f};
    BossRoom* room = room_fixture::MakeRoom<BossRoom>(w, "Boss", {0, 0, 0}, {E_DOOR_DIRECTION::WEST});
    FollowPlayer* rig = nullptr;
    engine::CameraComponent* camera = nullptr;
    IntroEnemy* boss = nullptr;
    IntroEnemy* second = nullptr;
    engine::SequenceHandle intro;

    void SetUp() override {
        // The option is process-wide, as is the freeze flag: both are put back in TearDown so that
        // one test cannot affect the next.
        GameOptions::Current().reducedMotion = false;
        engine::GameObject* rigObject = w.Create("MainCameraTarget");
        rig = rigObject->AddComponent<FollowPlayer>();
        // One second and straight-line curves make the expected values simple: after t seconds the
        // swing has covered the fraction t of its way.
        rig->bossIntroDuration = 1.0f;
        rig->bossIntroCurve = engine::Curve::Linear(0, 0, 1, 1);
        rig->bossIntroFovCurve = engine::Curve::Linear(0, 0, 1, 1);
        // The camera is a child of the rig and so moves with it; the tests read the position from
        // the rig and the zoom from the camera.
        engine::GameObject* camObject = w.Create("Main Camera", rigObject);
        camera = camObject->AddComponent<engine::CameraComponent>();
        camera->fieldOfView = 50;
        camObject->AddComponent<GameCamera>();
        w.Step();
        room->Show();
        // Registration order matters: the first enemy registered is the one the room's
        // introduction features.
        boss = Enemy({10, 0, 0});
        second = Enemy({-6, 0, 0});
    }
    void TearDown() override {
        GameOptions::Current().reducedMotion = false;
        FollowPlayer::freeze = false;
    }
    IntroEnemy* Enemy(engine::Vec3 at) {
        auto* e = w.Create("Enemy")->AddComponent<IntroEnemy>();
        e->transform().SetPosition(at);
        // The room has to be set before Register(), which takes no argument naming it.
        e->room = room;
        e->Register();
        return e;
    }
    void Start() { intro = room->StartSequence(room->WaitForIntro()); }
    float RigX() const { return rig->transform().position().x; }
};

TEST_F(BossRoomWorld, TheFirstIntroductionZoomsInOnTheBossAndBackAlongTheCurves) {
    Start();
    // Checked before any Step: gameplay is already held when the sequence has just been started.
    EXPECT_TRUE(FollowPlayer::freeze);
    EXPECT_FALSE(room->allowGameplay);
    struct Mark {
        double at;     // game seconds since the start
        float rigX;    // along the straight line from 0 to the boss at 10
        // At 0.5 s the rig is at 0.5 * 10 = 5 and the field of view at 50 - 0.5 * 10 = 45.
        float fov;     // 50 down to 40 and back
    } const swingIn[] = {{0.0, 0, 50}, {0.5, 5, 45}, {0.99, 9.9, 40.1}};
    const double begin = engine::Time::time();
    for (const Mark& m : swingIn) {
        while (engine::Time::time() - begin < m.at - 1e-6) w.Step();
        SCOPED_TRACE(m.at);
        EXPECT_NEAR(RigX(), m.rigX, 0.2f);
        EXPECT_NEAR(camera->fieldOfView, m.fov, 0.2f);
    }
    w.Advance(0.1);
    EXPECT_EQ(boss->introsStarted, 1);
    EXPECT_EQ(second->introsStarted, 0) << "only the first enemy is featured";
    w.Advance(3); // the boss's own introduction: the close-up holds (the swing's last frame is at most one short)
    EXPECT_NEAR(RigX(), 10, 0.2f);
    EXPECT_NEAR(camera->fieldOfView, 40, 0.2f);
    boss->intro = false;
    w.Step();
    // The way back is timed from here, after the frame in which the room could see that the
    // introduction had ended.
    const double back = engine::Time::time();
    while (engine::Time::time() - back < 0.5) w.Step();
    EXPECT_NEAR(RigX(), 5, 0.3f);
    EXPECT_NEAR(camera->fieldOfView, 45, 0.3f);
    // 0.5 + 0.6 = 1.1 s, just past the one-second swing back.
    w.Advance(0.6);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 50) << "the zoom ends exactly where it began";
    EXPECT_TRUE(room->allowGameplay);
    EXPECT_FALSE(FollowPlayer::freeze);
}

TEST_F(BossRoomWorld, ALaterFeatureSwingsWithoutZooming) {
    room->StartSequence(room->FeatureEnemy(second, false));
    w.Advance(0.5);
    // Halfway to the enemy at -6 after half of the one-second swing.
    EXPECT_NEAR(RigX(), -3, 0.2f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 50);
    w.Advance(0.6);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 50);
    EXPECT_EQ(second->introsStarted, 1);
}

TEST_F(BossRoomWorld, ReducedMotionKeepsTheCameraStillAndAnEndlessIntroductionHoldsTheRoom) {
    GameOptions::Current().reducedMotion = true;
    Start();
    // Far longer than both swings together, so what still holds the room is the unfinished
    // introduction.
    w.Advance(10);
    EXPECT_EQ(boss->introsStarted, 1);
    EXPECT_FLOAT_EQ(RigX(), 0);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 50);
    EXPECT_FALSE(room->allowGameplay) << "the boss's introduction never ended";
    EXPECT_TRUE(FollowPlayer::freeze);
    boss->intro = false;
    second->intro = true; // any enemy still introducing itself holds the room
    w.Advance(1);
    EXPECT_FALSE(room->allowGameplay);
    second->intro = false;
    w.Step();
    w.Step();
    EXPECT_TRUE(room->allowGameplay);
}

} // namespace
