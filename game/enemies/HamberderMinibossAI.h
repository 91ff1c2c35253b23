#pragma once
// The hamberder mini-boss: a big hamberder that leaps in chains instead of single hops — a line of
// leaps straight at the player, a triangle of leaps round its own spot, or a chase that closes in —
// with a ring on every landing. As its health falls its rings get denser, its chains longer and
// its pauses between triangle leaps shorter. The leap, the rings and the airborne collider switch
// are the hamberder's.
#include <string>

#include "enemies/HamberderAI.h"

class SinglePlayerNetworkedPlayer;

class HamberderMinibossAI : public HamberderAI {
public:
    static void Describe(engine::TypeBuilder<HamberderMinibossAI>& t) {
        DescribeHopper(t);
        t.Field("minTriangleJumps", &HamberderMinibossAI::minTriangleJumps);
        t.Field("maxTriangleJumps", &HamberderMinibossAI::maxTriangleJumps);
        t.Field("minChaseJumps", &HamberderMinibossAI::minChaseJumps);
        t.Field("maxChaseJumps", &HamberderMinibossAI::maxChaseJumps);
        t.Field("minLineJumps", &HamberderMinibossAI::minLineJumps);
        t.Field("maxLineJumps", &HamberderMinibossAI::maxLineJumps);
        t.Field("minTriangleJumpDist", &HamberderMinibossAI::minTriangleJumpDist);
        t.Field("maxTriangleJumpDist", &HamberderMinibossAI::maxTriangleJumpDist);
        t.Field("minLineJumpDist", &HamberderMinibossAI::minLineJumpDist);
        t.Field("maxLineJumpDist", &HamberderMinibossAI::maxLineJumpDist);
        t.Field("minChaseJumpDist", &HamberderMinibossAI::minChaseJumpDist);
        t.Field("maxChaseJumpDist", &HamberderMinibossAI::maxChaseJumpDist);
        t.Field("minJumpTimeGap", &HamberderMinibossAI::minJumpTimeGap);
        t.Field("maxJumpTimeGap", &HamberderMinibossAI::maxJumpTimeGap);
        t.Field("numShotsMin", &HamberderMinibossAI::numShotsMin);
        t.Field("numShotsMax", &HamberderMinibossAI::numShotsMax);
        t.Field("bossName", &HamberderMinibossAI::bossName);
        t.Field("phaseModel", &HamberderMinibossAI::phaseModel);
        t.Field("enragedSound", &HamberderMinibossAI::enragedSound);
        t.Field("introSound", &HamberderMinibossAI::introSound);
        t.Field("landingMarker", &HamberderMinibossAI::landingMarker);
    }
    std::string_view TypeName() const override { return "HamberderMinibossAI"; }

    // Game seconds of the introduction.
    static constexpr float kIntroDuration = 3.5f;
    // Health percentage below which it shows it is enraged (its chains are then near their longest).
    static constexpr float kEnragedPercent = 50;

    // ---- Tunables: the first of each pair holds at full health, the second at a quarter or less
    // (the gap the other way round: maxJumpTimeGap at full health).
    int minTriangleJumps = 2, maxTriangleJumps = 6;
    int minChaseJumps = 4, maxChaseJumps = 10;
    int minLineJumps = 4, maxLineJumps = 10;
    float minTriangleJumpDist = 5, maxTriangleJumpDist = 5; // units, side of the triangle
    float minLineJumpDist = 5, maxLineJumpDist = 5;         // units, each line leap
    float minChaseJumpDist = 5, maxChaseJumpDist = 5;       // units, each chase leap
    float minJumpTimeGap = 0, maxJumpTimeGap = 1;           // game seconds between triangle leaps
    int numShotsMin = 8, numShotsMax = 16;                  // projectiles per ring
    std::string bossName = "HAMBERDER KING";                // shown on the boss bar
    // Shown (active) once enraged: the angry dressing of the model. Optional.
    engine::Handle<engine::GameObject> phaseModel;
    engine::SoundRef enragedSound; // the moment it becomes enraged
    engine::SoundRef introSound;   // its roar during the introduction
    // A ground marker placed where a leap will land, from wind-up to landing. Optional.
    engine::Handle<engine::GameObject> landingMarker;

    // ---- Run-time state.
    bool enraged = false;
    int chainsStarted = 0; // of every kind, for inspection

    // Health as a percentage of startingHealth; shields do not count for this boss.
    float HealthPercentage() override;
    // (HealthPercentage - 25) / 75 clamped to [0, 1]: 1 at full health, 0 at a quarter or less.
    float HealthScale();
    int NumShots();
    int TriangleJumps();
    int ChaseJumps();
    int LineJumps();
    float TriangleDist();
    float ChaseDist();
    float LineDist();
    float JumpTimeGap();

    using HamberderAI::DoJump;
    // Chooses a chain (line, triangle or chase at equal odds) and starts it on the body; without a
    // target a single leap where the last landing point was set.
    void DoJump(SinglePlayerNetworkedPlayer* target);
    engine::Sequence doLineJumpsAsync(engine::Handle<SinglePlayerNetworkedPlayer> target);
    engine::Sequence doTriangleJumpsAsync(engine::Handle<SinglePlayerNetworkedPlayer> target);
    engine::Sequence doChaseJumpsAsync(engine::Handle<SinglePlayerNetworkedPlayer> target);
    void FinishedJump() override;
    void Damage(const engine::NetPlayer& damager, int damage, bool crit) override;
    engine::Sequence DoIntroStuffAsync() override;
    void SetUpUI() override;
    void EndIntro() override;
    void Die(const engine::NetPlayer& damager) override;

protected:
    void OnStart() override;
    void OnLateFrame() override;
};
