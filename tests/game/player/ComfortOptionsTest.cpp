/*
 * Checks the options that make play easier or calmer: aim assistance with its ring, auto-fire,
 * damage assistance and reduced motion. The target rules are first tried as plain functions on
 * tables of numbers, then in a world where colliders, walls and stick input drive them frame by
 * frame. In the world tests the option is overridden before the player or HUD is created, input is
 * given as a drag, and the results are read after stepping. Damage and HUD calls take effect at
 * once and need no step.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/LayerNames.h"
#include "enemies/IEnemy.h"
#include "game/StubEnemy.h"
#include "math/MathUtil.h"
#include "physics/BoxCollider.h"
#include "player/FireEffect.h"
#include "physics/SphereCollider.h"
#include "player/AimRing.h"
#include "player/AimTargetPicker.h"
#include "player/ScreenHud.h"
#include "render/DrawList.h"
#include "game/player/PlayerWorld.h"

using engine::Vec2;
using engine::Vec3;
using playertest::PlayerWorld;
using Verdict = AimTargetPicker::Verdict;

namespace {

class Target : public StubEnemy {
public:
    bool dead = false;
    bool IsDead() override { return dead; }
};

// Builds an enemy that targeting can find: it sits on the Enemy layer, has a collider, and that
// collider is registered against its IEnemy. The registration is what ties the physics shape to
// the enemy interface.
Target* MakeEnemy(PlayerWorld& w, Vec3 at) {
    engine::GameObject* o = w.world.Create("Enemy");
    o->SetLayer(engine::LayerNames::NameToLayer("Enemy"));
    o->transform().SetPosition(at);
    auto* col = o->AddComponent<engine::SphereCollider>();
    col->radius = 0.4f;
    auto* enemy = o->AddComponent<Target>();
    ColliderDictionaryManager::Instance()->Register<IEnemy>(col, enemy);
    return enemy;
}

engine::GameObject* MakeWall(PlayerWorld& w, Vec3 at, Vec3 size) {
    engine::GameObject* wall = w.world.Create("Wall");
    wall->SetLayer(engine::LayerNames::NameToLayer("Obstacles"));
    wall->transform().SetPosition(at);
    wall->AddComponent<engine::BoxCollider>()->size = size;
    return wall;
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper; the
// calling test carries on with the option unchanged.
void Option(const char* name, const char* value) {
    std::string error;
    ASSERT_TRUE(GameOptions::Override(name, value, error)) << error;
}

TEST(AimTargetRule, PicksTheNearestInSightWithinTheAngle) {
    using C = AimTargetPicker::Candidate;
    // A candidate is given as distance, angle from the stick and whether it is in sight. The
    // expected result is an index into the list, or -1 when nothing qualifies.
    struct Case {
        const char* name;
        std::vector<C> candidates;
        bool withStick;
        int picked;
    };
    // Range and angle are filters applied before distance is compared: at 31 degrees the candidate
    // 4 away loses to the one 6 away at 29. The range is exclusive, so 8 out of 8 is rejected.
    // Without a stick the angle filter is off and 170 degrees is accepted.
    const Case cases[] = {
        {"nearest wins over the better angle", {{6, 5, true}, {4, 25, true}}, true, 1},
        {"out of sight is never taken", {{6, 5, true}, {4, 25, false}}, true, 0},
        {"outside the acquire angle", {{4, 31, true}, {6, 29, true}}, true, 1},
        {"at the range is too far", {{8, 0, true}}, true, -1},
        {"equal distance: the smaller angle", {{5, 20, true}, {5, 10, true}}, true, 1},
        {"no stick: any direction, nearest", {{6, 5, true}, {4, 170, true}}, false, 1},
        {"nothing", {}, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AimTargetPicker::Pick(c.candidates, 8, 30, c.withStick), c.picked);
    }
}

TEST(AimTargetRule, KeepsATargetUntilDeathSightOrSwing) {
    struct Case {
        const char* name;
        bool dead;
        float unseen;
        std::optional<float> stick;
        float breakAngle;
        Verdict verdict;
    };
    // The hidden time limit is inclusive: 0.49 s keeps the target and 0.5 s drops it. The swing
    // rule needs both a stick angle and a break angle above 0, so 170 degrees with a break angle
    // of 0 still keeps it.
    const Case cases[] = {
        {"held and in sight", false, 0, 10.0f, 90, Verdict::Keep},
        {"briefly hidden", false, 0.49f, 10.0f, 90, Verdict::Keep},
        {"hidden half a second", false, 0.5f, 10.0f, 90, Verdict::OutOfSight},
        {"dead", true, 0, 10.0f, 90, Verdict::Dead},
        {"stick swung past the break angle", false, 0, 91.0f, 90, Verdict::Swung},
        {"break angle 0 never breaks", false, 0, 170.0f, 0, Verdict::Keep},
        {"auto-fire without a stick", false, 0, std::nullopt, 90, Verdict::Keep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AimTargetPicker::Judge(c.dead, c.unseen, c.stick, c.breakAngle), c.verdict);
    }
}

TEST(AimTargetRule, InTheWorldARingFollowsTheNearestAndAWallTakesItAway) {
    PlayerWorld w;
    w.BuildFloor();
    Option("aimRing", "true");
    SinglePlayerNetworkedPlayer* p = w.MakePlayer({10, 0, 10});
    w.GiveWeapon(50);
    // From the player this one is 6.1 away at 9 degrees off the stick, the other 4.1 away at 14
    // degrees. Choosing by angle would give the wrong enemy here, so the positions tell the two
    // rules apart.
    Target* far = MakeEnemy(w, {11, 0, 16});
    Target* near = MakeEnemy(w, {9, 0, 14}); // nearer, at a wider angle than the far one
    PlayerWorld::DragAttack({0, 100});       // straight ahead (+z)
    w.world.Step(2);
    ASSERT_EQ(p->aimAssistTarget, near);
    AimRing* ring = w.world.runtime().FindObjectOfType<AimRing>();
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->showing());
    EXPECT_NEAR(ring->transform().position().x, 9, 1e-4f);
    EXPECT_NEAR(ring->transform().position().z, 14, 1e-4f);
    EXPECT_EQ(w.render.drawList().Ribbons().size(), 1u); // drawn

    // A wall between: kept for under half a second, then the far one in sight is taken.
    MakeWall(w, {9, 1, 12}, {2, 3, 0.3f});
    // At 60 frames a second this is 0.33 s out of sight, and the 15 frames that follow make it
    // 0.58 s, one reading on each side of the half-second limit. The wall crosses the line to the
    // near enemy at about x = 9.5, while the line to the far one passes at about 10.3.
    w.world.Step(20);
    EXPECT_EQ(p->aimAssistTarget, near);
    w.world.Step(15);
    EXPECT_EQ(p->aimAssistTarget, far);

    // Letting go of the stick drops the target and hides the ring.
    PlayerWorld::DragAttack({0, 0});
    w.world.Step();
    EXPECT_EQ(p->aimAssistTarget, nullptr);
    EXPECT_FALSE(ring->showing());
    EXPECT_EQ(w.render.drawList().Ribbons().size(), 0u);
}

TEST(AutoFire, FiresOnlyStandingStillAtATarget) {
    struct Case {
        const char* name;
        bool autoFire;
        bool enemy;
        Vec2 move;
        bool firing;
    };
    const Case cases[] = {
        {"still with a target", true, true, {0, 0}, true},
        {"walking", true, true, {100, 0}, false},
        {"no target", true, false, {0, 0}, false},
        {"option off", false, true, {0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerWorld w;
        w.BuildFloor();
        Option("autoFire", c.autoFire ? "true" : "false");
        SinglePlayerNetworkedPlayer* p = w.MakePlayer({10, 0, 10});
        w.GiveWeapon(50);
        if (c.enemy) MakeEnemy(w, {14, 0, 10}); // to the side (+x): no stick points there
        PlayerWorld::DragMove(c.move);
        w.world.Step(30);
        EXPECT_EQ(p->autoFiring, c.firing);
        const Vec3 forward = p->GetBody()->BodyPivot()->forward();
        if (c.firing) {
            // A forward x above 0.95 means within about 18 degrees of the enemy's direction.
            EXPECT_GT(forward.x, 0.95f); // turned to face it
        }
        // Auto-fire alone supplies the target here because the aim stick is never dragged. Walking
        // or switching the option off must therefore leave it null even with an enemy nearby.
        EXPECT_EQ(p->aimAssistTarget != nullptr, c.firing);
    }
}

// The muzzle sits to the right of the body and the held gun points a little outwards: aiming the
// body at the target (and the manual aim's muzzle corrections on top) would send every shot a few degrees
// wide, and nothing corrects that with the aim stick idle.
TEST(AutoFire, SteersTheMuzzleOntoTheTargetAndHoldsFireWhileTheGunIsOff) {
    PlayerWorld w;
    w.BuildFloor();
    Option("autoFire", "true");
    SinglePlayerNetworkedPlayer* p = w.MakePlayer({10, 0, 10});
    w.GiveWeapon(50);
    FireEffect* fire = w.world.Create("Fire", &p->gameObject())->AddComponent<FireEffect>();
    // Hung from the body pivot, the muzzle turns with the body, so steering the body is what
    // brings the gun round.
    engine::GameObject* muzzle = w.world.Create("Muzzle", &p->GetBody()->BodyPivot()->gameObject());
    muzzle->transform().SetLocalPosition({0.5f, 1.2f, 0.6f});
    // With the body facing the enemy 8 units away, the side offset costs about atan(0.5 / 7.4) =
    // 3.9 degrees and the outward yaw adds 4. Nearly 8 degrees of error would fail the 1 degree
    // check, so the muzzle itself has to be lined up.
    muzzle->transform().SetLocalEulerAngles({0, 4, 0});
    fire->AddAttackOrigin(muzzle);
    p->fireEffect = engine::Handle<FireEffect>(fire);
    Target* enemy = MakeEnemy(w, {18, 0, 10});
    // Measures the error on the ground plane only; the muzzle is 1.2 above the enemy's origin and
    // the height difference would otherwise count as a miss.
    const auto muzzleError = [&] {
        const Vec3 to = enemy->GetTransform()->position() - muzzle->transform().position();
        const Vec3 f = muzzle->transform().forward();
        return engine::MathUtil::Angle(Vec3(f.x, 0, f.z), Vec3(to.x, 0, to.z));
    };
    w.world.Step(60);
    ASSERT_TRUE(p->autoFiring);
    EXPECT_LT(muzzleError(), 1.0f);
    EXPECT_TRUE(fire->IsPlaying());

    // The target slips behind the character: no shots while the gun comes round, then fire again.
    enemy->GetTransform()->SetPosition({2, 0, 10});
    w.world.Step(2);
    // autoFiring says that the character is engaging a target, IsPlaying that shots are being
    // fired. During the turn the first stays true while the second must be false.
    EXPECT_TRUE(p->autoFiring);
    EXPECT_FALSE(fire->IsPlaying());
    w.world.Step(90);
    EXPECT_LT(muzzleError(), 1.0f);
    EXPECT_TRUE(fire->IsPlaying());
}

TEST(Assist, TakesItsShareOffEveryHitBeforeShieldsAndHealth) {
    struct Case {
        const char* assist;
        float shields;
        int32_t damage;
        float shieldsAfter;
        int32_t healthAfter;
    };
    // The assist percentage comes off first, then shields absorb, then health pays. At 20 a hit of
    // 30 becomes 24: the shields take 20 and health loses 4, leaving 96. At 40 it becomes 18, so
    // the shields keep 2 and health is untouched.
    const Case cases[] = {
        {"0", 20, 30, 0, 90},  {"20", 20, 30, 0, 96},  {"40", 20, 30, 2, 100},
        {"60", 0, 30, 0, 88},  {"60", 0, 5, 0, 98},   {"40", 0, 0, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("assist ") + c.assist + ", damage " + std::to_string(c.damage));
        PlayerWorld w;
        Option("assist", c.assist);
        SinglePlayerNetworkedPlayer* p = w.MakePlayer();
        p->maxShields = 20;
        p->shields = c.shields;
        p->HitCheck(c.damage, {}, {0, 0, 1}, 0);
        EXPECT_FLOAT_EQ(p->shields, c.shieldsAfter);
        EXPECT_EQ(p->health, c.healthAfter);
        // Health starts at 100, so this sums what both pools lost. Whatever the hit lacks must be
        // booked as avoided: 30 - 24 = 6 in the second case.
        const float removed = c.shields - c.shieldsAfter + static_cast<float>(100 - c.healthAfter);
        EXPECT_EQ(p->damageAvoided, c.damage - static_cast<int64_t>(removed));
    }
}

TEST(ReducedMotion, NoFlashAtTheScreenEdgeOnAHit) {
    for (const char* reduced : {"false", "true"}) {
        SCOPED_TRACE(std::string("reducedMotion ") + reduced);
        PlayerWorld w;
        Option("reducedMotion", reduced);
        ScreenHud* hud = w.world.Create("Hud")->AddComponent<ScreenHud>();
        hud->ShowHealth(100, 100);
        // The first call sets the level to compare with; this drop from 100 to 80 is the hit. The
        // shield calls below do the same with a fall from 10 to 0.
        hud->ShowHealth(80, 100);
        hud->ShowShields(10, 30, {});
        hud->ShowShields(0, 30, {});
        // Read without stepping a frame, so a glow has had no time to fade and a zero means that
        // none was started.
        EXPECT_EQ(hud->hurtGlowAlpha > 0, std::string(reduced) == "false");
    }
}

} // namespace
