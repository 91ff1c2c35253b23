#pragma once
// The hamberder's body: a hopper that leaps in a timed arc to a point beside the player and fires a
// ring of projectiles on take-off and/or landing. While the body is lifted its colliders are off,
// so shots pass under it. The leap, the rings and the airborne switch are kept apart so the
// mini-boss can build on them.
//
// Remote call received: "SyncedShots" (Vec3 position, Quat orientation, int32 nShots).
#include <array>
#include <span>
#include <vector>

#include "content/ContentRefs.h"
#include "enemies/GeneralAI.h"
#include "math/Curve.h"
#include "physics/RaycastHit.h"
#include "render/ParticleSystem.h"

class HamberderAI : public GeneralAI {
public:
    static void RegisterRemoteCalls();
    template <typename T> static void DescribeHopper(engine::TypeBuilder<T>& t) {
        DescribeBody(t);
        t.Field("jumpDistance", &HamberderAI::jumpDistance);
        t.Field("attackRange", &HamberderAI::attackRange);
        t.Field("attackDamage", &HamberderAI::attackDamage);
        t.Field("bodyTransform", &HamberderAI::bodyTransform);
        t.Field("jumpDuration", &HamberderAI::jumpDuration);
        t.Field("jumpCurve", &HamberderAI::jumpCurve);
        t.Field("jumpHeight", &HamberderAI::jumpHeight);
        t.Field("numShots", &HamberderAI::numShots);
        t.Field("shootsOnJump", &HamberderAI::shootsOnJump);
        t.Field("shootsOnLanding", &HamberderAI::shootsOnLanding);
        t.Field("shootsStraightOnJump", &HamberderAI::shootsStraightOnJump);
        t.Field("shootsStraightOnLanding", &HamberderAI::shootsStraightOnLanding);
        t.Field("switchShotDirections", &HamberderAI::switchShotDirections);
        t.Field("jumpEffect", &HamberderAI::jumpEffect);
        t.Field("landEffect", &HamberderAI::landEffect);
        t.Field("attackPrefab", &HamberderAI::attackPrefab);
        t.Field("jumpSound", &HamberderAI::jumpSound);
        t.Field("landSound", &HamberderAI::landSound);
    }
    static void Describe(engine::TypeBuilder<HamberderAI>& t) { DescribeHopper(t); }
    std::string_view TypeName() const override { return "HamberderAI"; }

    // Game seconds of wind-up before take-off, and of rest after landing.
    static constexpr float kWindUp = 0.4f;
    static constexpr float kRecovery = 1.0f;

    // ---- Tunables.
    float jumpDistance = 1;  // units, length of a leap toward the player
    float attackRange = 6;   // units within which it leaps
    int attackDamage = 0;    // of each projectile
    engine::Handle<engine::GameObject> bodyTransform; // the visible body, lifted during the leap
    float jumpDuration = 1.5f;                        // game seconds in the air
    engine::Curve jumpCurve;                          // height fraction over the leap's progress [0, 1]
    float jumpHeight = 0;                             // units, peak lift
    int numShots = 4;                                 // projectiles per ring
    bool shootsOnJump = false;
    bool shootsOnLanding = true;
    bool shootsStraightOnJump = true;    // ring along the world axes, else turned half a step
    bool shootsStraightOnLanding = true;
    bool switchShotDirections = false;   // every second leap takes the other alignment
    engine::Handle<engine::ParticleSystem> jumpEffect;
    engine::Handle<engine::ParticleSystem> landEffect;
    engine::TemplateRef attackPrefab;
    engine::SoundRef jumpSound; // at take-off
    engine::SoundRef landSound; // at landing; optional

    // ---- Run-time state.
    engine::Vec3 bodyPos{0.0f}; // the body's local offset; zero on the ground
    std::array<engine::RaycastHit, 10> raycastHitsArray{};
    std::vector<engine::RaycastHit> raycastHitsSorted =
        ReservedList<engine::RaycastHit>(std::tuple_size_v<decltype(raycastHitsArray)>);
    bool moving = false, jumping = false, lastJumping = false;
    bool leaping = false; // from a leap's wind-up to its landing
    engine::Vec3 jumpEndPosition{0.0f};
    int shotNum = 0; // leaps so far
    bool airborne = false;  // from take-off to landing
    int leapShots = 0;      // shots of each ring of the leap under way
    // The last ring fired: where, when, its first shot's heading (radians, atan2(x, z)) and count.
    engine::Vec3 ringCentre{0.0f};
    double ringTime = -1;
    float ringFirst = 0;
    int ringShots = 0;

    // The ring the leap under way fires as it lands, for whoever wants to keep out of its way: the
    // ground heading of each shot (radians, atan2(x, z) of its direction) written to `out`; returns
    // how many (0 when no leap is under way or it lands quietly).
    int LandingRing(std::span<float> out) const;
    // The headings of ring `first`/`count` (as LandingRing writes them).
    static int RingHeadings(float first, int count, std::span<float> out);

    // Where the next leap lands: beside the target, never on it.
    void SetUpJump(engine::Transform* target);
    void DoJump();
    engine::Sequence doJumpAsync(int nShots, bool finish);
    void DoShots(int nShots, bool isLanding);
    void SyncedShots(engine::Vec3 position, engine::Quat orientation, int32_t nShots);
    // Back on its feet after a leap: walks again and the controller wanders.
    virtual void FinishedJump();
    void Animate(engine::Vec3 velocity, float angularVelocity) override;

protected:
    void OnStart() override;
    void OnLateFrame() override;
};
