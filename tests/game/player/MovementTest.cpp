/*
 * Runs the character on a flat floor under simulated stick drags and checks speed, the navigation
 * mesh's hold on it, aim assist, the animator's signed speed and the raising of the gun near
 * walls. The drags only write shared input state, so nothing happens until the world is stepped,
 * and each check follows a step. A frame lasts 1/60 s, which turns step counts into times and
 * distances.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/LayerNames.h"
#include "enemies/IEnemy.h"
#include "game/StubEnemy.h"
#include "math/MathUtil.h"
#include "navigation/Navigation.h"
#include "physics/BoxCollider.h"
#include "physics/SphereCollider.h"
#include "session/NavMeshHandler.h"
#include "game/player/PlayerWorld.h"

using engine::Vec2;
using engine::Vec3;
using playertest::PlayerWorld;

namespace {

// A stand-in enemy: a sphere collider on the enemy layer, registered with the collider registry.
class DummyEnemy : public StubEnemy {
public:
    bool dead = false;
    bool IsDead() override { return dead; }
};

// Needs a live PlayerWorld, because the layer names and the collider registry both come from it.
// The collider is registered under IEnemy, which ties the physics shape to the enemy component.
// The world keeps the object, so the returned pointer is only borrowed.
DummyEnemy* MakeEnemy(PlayerWorld& w, Vec3 at) {
    engine::GameObject* o = w.world.Create("Enemy");
    o->SetLayer(engine::LayerNames::NameToLayer("Enemy"));
    o->transform().SetPosition(at);
    auto* col = o->AddComponent<engine::SphereCollider>();
    col->radius = 0.4f;
    auto* enemy = o->AddComponent<DummyEnemy>();
    ColliderDictionaryManager::Instance()->Register<IEnemy>(col, enemy);
    return enemy;
}

// At `degrees` from straight ahead (+z), `distance` away from (10, 0, 10).
Vec3 Ahead(float degrees, float distance) {
    // The angle is measured from +z, so sine goes to x and cosine to z: 0 degrees at distance 5
    // gives (10, 0, 15), and positive angles lean towards +x.
    const float r = degrees * engine::MathUtil::Deg2Rad;
    return Vec3(10 + std::sin(r) * distance, 0, 10 + std::cos(r) * distance);
}

TEST(Movement, FullSpeedWhateverTheDeflectionAndWalkWhileAiming) {
    struct Case {
        const char* name;
        Vec2 drag;
        bool aiming;
        float speed;
    };
    // Drags of 3 and 300 pixels must give the same speed, as only the direction of the drag
    // counts; aiming lowers the speed from 10 to 6.
    const Case cases[] = {{"small drag runs", {3, 0}, false, 10}, {"large drag runs", {300, 0}, false, 10},
                          {"aiming walks", {300, 0}, true, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerWorld w;
        w.BuildFloor();
        SinglePlayerNetworkedPlayer* p = w.MakePlayer({5, 0, 10});
        PlayerWorld::DragMove(c.drag);
        InputManager::holdingAttack = c.aiming;
        // 30 frames are half a second, so running covers 5 units and walking 3. Starting at x = 5,
        // the character ends at 10 at the furthest, well inside the 20 unit floor.
        w.world.Step(30);
        EXPECT_NEAR(p->transform().position().x - 5, c.speed * 0.5f, 0.05f);
        EXPECT_NEAR(p->distanceMoved, c.speed * 0.5f, 0.05f);
        // The offset is a unit direction for the short drag as well as for the long one.
        EXPECT_NEAR(glm::length(p->moveOffset), 1, 1e-4f);
    }
}

TEST(Movement, LeavingTheMeshKillsAndAMissingMeshKeepsThePlace) {
    PlayerWorld w;
    w.BuildFloor();
    // The mesh need not end exactly where the floor does, so its real edge is looked up from a
    // point outside, and the character is then placed 3.5 units beyond it.
    const auto edge = engine::Navigation::SamplePosition({30, 0, 10}, 20, NavMeshHandler::AreaMask(E_NAV_GROUP::SMALL));
    ASSERT_TRUE(edge.has_value());
    SinglePlayerNetworkedPlayer* p = w.MakePlayer({edge->position.x + 3.5f, 0, 10});
    w.world.Step();
    EXPECT_TRUE(p->isDead);

    // This character stands some 40 units outside the floor on both axes. With no mesh that near,
    // it neither dies nor follows the drag.
    SinglePlayerNetworkedPlayer* q = w.MakePlayer({60, 0, 60});
    PlayerWorld::DragMove({100, 0});
    w.world.Step(5);
    EXPECT_FALSE(q->isDead);
    EXPECT_EQ(q->transform().position(), Vec3(60, 0, 60));
}

TEST(Movement, AimAssistTakesTargetsInsideTheAcquireAngleAndRange) {
    struct Case {
        const char* name;
        float degrees, distance;
        bool taken;
    };
    // The first two cases bracket the acquire angle at the same distance. The third lies at 0
    // degrees, so only its distance can rule it out.
    const Case cases[] = {{"29 degrees", 29, 5, true}, {"31 degrees", 31, 5, false}, {"straight ahead beyond range", 0, 11, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerWorld w;
        w.BuildFloor();
        SinglePlayerNetworkedPlayer* p = w.MakePlayer({10, 0, 10});
        Weapon* gun = w.GiveWeapon(30); // about 8 units
        // The cases depend on the range lying between 5 and 11, so a change to the range formula
        // stops the test here instead of giving a misleading result below.
        ASSERT_GT(gun->Range(), 5.0f);
        ASSERT_LT(gun->Range(), 11.0f);
        MakeEnemy(w, Ahead(c.degrees, c.distance));
        PlayerWorld::DragAttack({0, 100}); // aim straight ahead (+z)
        w.world.Step();
        EXPECT_EQ(p->aimAssistTarget != nullptr, c.taken);
    }
}

TEST(Movement, SwingingPastTheBreakAngleDropsTheTarget) {
    PlayerWorld w;
    w.BuildFloor();
    SinglePlayerNetworkedPlayer* p = w.MakePlayer({10, 0, 10});
    w.GiveWeapon(50);
    MakeEnemy(w, Ahead(10, 5));
    PlayerWorld::DragAttack({0, 100});
    w.world.Step(10); // past the 0.1 s after the search, so the break test runs every frame
    ASSERT_NE(p->aimAssistTarget, nullptr);
    PlayerWorld::DragAttack({0, -100}); // 170 degrees away
    w.world.Step();
    EXPECT_EQ(p->aimAssistTarget, nullptr);
    PlayerWorld::DragAttack({0, 0}); // letting go drops any target too
    w.world.Step();
    EXPECT_EQ(p->aimAssistTarget, nullptr);
}

TEST(Movement, WalkingBackwardsGivesNegativeSpeed) {
    PlayerWorld w;
    w.BuildFloor();
    SinglePlayerNetworkedPlayer* p = w.MakePlayer({10, 0, 15});
    // Aiming also sets the attack as held, so the character walks at 6 units per second: it goes
    // from z = 15 to about 12 and then back, staying on the floor throughout.
    PlayerWorld::DragAttack({0, 100}); // aim +z
    PlayerWorld::DragMove({0, -100});  // walk -z
    w.world.Step(30);
    engine::AnimationController* anim = p->Animator();
    ASSERT_NE(anim, nullptr);
    // The sign comes from comparing the walk with the aim, not from world axes. The limit of 0.3
    // checks the sign with a margin without fixing the exact value.
    EXPECT_LT(anim->GetFloat("Speed"), -0.3f);
    PlayerWorld::DragMove({0, 100}); // and forwards again
    w.world.Step(30);
    EXPECT_GT(anim->GetFloat("Speed"), 0.3f);
}

TEST(Movement, GunIsRaisedWithinReachOfAWall) {
    PlayerWorld w;
    w.BuildFloor();
    SinglePlayerNetworkedPlayer* p = w.MakePlayer({10, 0, 10});
    engine::GameObject* wall = w.world.Create("Wall");
    wall->SetLayer(engine::LayerNames::NameToLayer("Obstacles"));
    auto* box = wall->AddComponent<engine::BoxCollider>();
    box->size = Vec3(4, 4, 0.2f);
    // The wall is placed from the arm pivot and not from the character's origin, because the pivot
    // sits higher and to the side.
    const Vec3 arm = p->rightArmPivot->transform().position();
    // The box is 0.2 deep, so its near face lies 0.1 before its centre. The two positions put the
    // reach somewhere between 1.3 and 1.6.
    wall->transform().SetPosition(arm + Vec3(0, 0, 1.4f)); // face at 1.3
    w.world.Step();
    EXPECT_TRUE(p->aimingUp);
    wall->transform().SetPosition(arm + Vec3(0, 0, 1.7f)); // face at 1.6
    w.world.Step();
    EXPECT_FALSE(p->aimingUp);
}

} // namespace
