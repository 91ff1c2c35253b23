/*
 * Runs a boss whose attacks grow as it loses health: HealthScale turns health into a factor from 0
 * to 1, and leap counts, distances, pauses and ring density are interpolated from it. DoJump
 * starts one chain as a sequence, which sets jumpEndPosition before each leap and then awaits
 * doJumpAsync. FinishedJump closes a chain by handing movement back to the nav agent and only then
 * telling the controller. BossFightLog is told of the main events on the way.
 */
#include "enemies/HamberderMinibossAI.h"

#include <algorithm>
#include <cmath>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "enemies/BossFightLog.h"
#include "enemies/BossUI.h"
#include "enemies/EnemyWorld.h"
#include "enemies/HamberderMinibossAIController.h"
#include "math/Random.h"
#include "math/Rotation.h"
#include "navigation/NavAgent.h"
#include "net/NetworkView.h"
#include "services/Util.h"

namespace {
const engine::Vec3 kUp(0, 1, 0);
engine::Vec3 Flat(engine::Vec3 v) {
    return {v.x, 0, v.z};
}
// Drops the height and normalises. When almost nothing is left, as with a player directly
// overhead, dividing by the length would be meaningless, so the fallback is returned unchanged.
engine::Vec3 FlatUnit(engine::Vec3 v, engine::Vec3 fallback) {
    v = Flat(v);
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : fallback;
}
// The player's feet, or nullptr once the character is gone.
engine::Transform* At(const engine::Handle<SinglePlayerNetworkedPlayer>& target) {
    return EnemyWorld::PlayerTransform(EnemyWorld::ResolvePlayer(target));
}
int ViewId(GeneralAI& body) {
    engine::NetworkView* view = body.GetNetworkView();
    return view ? view->viewId() : 0;
}
// Attack names of the report, in the order of the chain choice.
enum Chain { kLine = 0, kTriangle = 1, kChase = 2, kHop = 3 };
// A small epsilon keeps a value that is a whole number up to float error from rounding up past it.
int CeilCount(float v) {
    return static_cast<int>(std::ceil(v - 1e-4f));
}
} // namespace

void HamberderMinibossAI::OnStart() {
    HamberderAI::OnStart();
    SettleOnMesh(kSettleRadius);
    SetAnimTrigger("BossIntro Init");
    // The names must stay in the order of the Chain values, because AttackBegan reports an attack
    // by its index.
    BossFightLog::Joined(ViewId(*this), enemyType, {"line", "triangle", "chase", "hop"});
}

void HamberderMinibossAI::SetUpUI() {
    // Takes over the boss bar when there is one; otherwise the boss gets the ordinary enemy UI.
    if (BossUI* bar = BossUI::Instance()) {
        bar->Claim(bossName);
        enemyUI = engine::Handle<EnemyUI>(bar);
        return;
    }
    GeneralAI::SetUpUI();
}

float HamberderMinibossAI::HealthPercentage() {
    // Without starting health the result is 0, which avoids a division by zero and puts the scaled
    // values at their low-health end.
    if (startingHealth <= 0) return 0;
    return std::clamp(static_cast<float>(health) / static_cast<float>(startingHealth) * 100.0f, 0.0f, 100.0f);
}

float HamberderMinibossAI::HealthScale() {
    return std::clamp((HealthPercentage() - 25.0f) / 75.0f, 0.0f, 1.0f);
}

// At 62.5% health the scale is 0.5, so the ring has 16 + (8 - 16) * 0.5 = 12 projectiles. The
// chains call this again for each leap, so damage taken during a chain already thickens its next
// ring.
int HamberderMinibossAI::NumShots() {
    return CeilCount(static_cast<float>(numShotsMax) + static_cast<float>(numShotsMin - numShotsMax) * HealthScale());
}
int HamberderMinibossAI::TriangleJumps() {
    return CeilCount(static_cast<float>(maxTriangleJumps) +
                     static_cast<float>(minTriangleJumps - maxTriangleJumps) * HealthScale());
}
// At 50% health the scale is 1/3, so 10 + (4 - 10) / 3 gives 8 leaps. Float error could make that
// slightly more than 8, which a plain ceiling would turn into 9.
int HamberderMinibossAI::ChaseJumps() {
    return CeilCount(static_cast<float>(maxChaseJumps) + static_cast<float>(minChaseJumps - maxChaseJumps) * HealthScale());
}
int HamberderMinibossAI::LineJumps() {
    return CeilCount(static_cast<float>(maxLineJumps) + static_cast<float>(minLineJumps - maxLineJumps) * HealthScale());
}
float HamberderMinibossAI::TriangleDist() {
    return maxTriangleJumpDist + (minTriangleJumpDist - maxTriangleJumpDist) * HealthScale();
}
float HamberderMinibossAI::ChaseDist() {
    return maxChaseJumpDist + (minChaseJumpDist - maxChaseJumpDist) * HealthScale();
}
float HamberderMinibossAI::LineDist() {
    return maxLineJumpDist + (minLineJumpDist - maxLineJumpDist) * HealthScale();
}
// Shrinks with health while the counts grow: 1 second at full health, a third of a second at 50%,
// and nothing at 25% or below.
float HamberderMinibossAI::JumpTimeGap() {
    return minJumpTimeGap + (maxJumpTimeGap - minJumpTimeGap) * HealthScale();
}

void HamberderMinibossAI::Damage(const engine::NetPlayer& damager, int damage, bool crit) {
    HamberderAI::Damage(damager, damage, crit);
    // Tested after the base has handled the hit, so it sees the resulting health. The enraged flag
    // keeps the sound and the report to a single time, even if health later rises above the limit
    // and falls again.
    if (!enraged && !dead && HealthPercentage() < kEnragedPercent) {
        enraged = true;
        if (engine::GameObject* dressing = phaseModel.Get()) dressing->SetActive(true);
        BossFightLog::PhaseReached(ViewId(*this), 1);
        EnemyWorld::PlaySound2D(enragedSound, 1.0f);
    }
}

engine::Sequence HamberderMinibossAI::DoIntroStuffAsync() {
    doingIntro = true;
    SetAnimTrigger("BossIntro Play");
    TriggerUIIntro();
    EnemyWorld::PlaySound2D(introSound, 1.0f);
    co_await engine::Wait::Seconds(kIntroDuration);
    FinishUIIntro();
    doingIntro = false;
}

void HamberderMinibossAI::DoJump(SinglePlayerNetworkedPlayer* target) {
    if (!target) {
        BossFightLog::AttackBegan(ViewId(*this), kHop);
        // No chain code follows this leap, so it is started with true to run its own recovery and
        // finish.
        StartSequence(doJumpAsync(NumShots(), true));
        return;
    }
    ++chainsStarted;
    // A chain lasts many frames and the player may vanish meanwhile, so the sequences hold a
    // handle and resolve it again when needed.
    const auto handle = EnemyWorld::PlayerHandle(target);
    static constexpr float kWeights[] = {1, 1, 1};
    // These values double as Chain values in the report and as the switch cases below.
    static constexpr int kChains[] = {0, 1, 2};
    const int chain = Util::WeightedChoice(kWeights, kChains);
    BossFightLog::AttackBegan(ViewId(*this), chain);
    switch (chain) {
    case 0: StartSequence(doLineJumpsAsync(handle)); break;
    case 1: StartSequence(doTriangleJumpsAsync(handle)); break;
    default: StartSequence(doChaseJumpsAsync(handle)); break;
    }
}

engine::Sequence HamberderMinibossAI::doLineJumpsAsync(engine::Handle<SinglePlayerNetworkedPlayer> target) {
    engine::Transform* at = At(target);
    if (!at) {
        FinishedJump();
        co_return;
    }
    // Heading, leap count and leap length are fixed once, so a player who steps aside is not
    // followed.
    const engine::Vec3 dir = FlatUnit(at->position() - transform().position(), Flat(transform().forward()));
    const int n = LineJumps();
    const float dist = LineDist();
    const engine::Vec3 farEnd =
        EnemyWorld::NavRaycast(transform().position(), transform().position() + dir * dist * static_cast<float>(n), navGroup);
    for (int i = 0; i < n && !dead && At(target); ++i) {
        const engine::Vec3 position = transform().position();
        // Stops when less than a full leap is left before the end of the clear path. With leaps of
        // 5 and a path blocked after 12 units, 12 and then 7 remain, so two leaps happen; the 2
        // units left end the line.
        if (glm::distance(Flat(farEnd), Flat(position)) < dist) break;
        jumpEndPosition = EnemyWorld::NavRaycast(position, position + dir * dist, navGroup);
        co_await doJumpAsync(NumShots(), false);
    }
    co_await engine::Wait::Seconds(kRecovery);
    FinishedJump();
}

engine::Sequence HamberderMinibossAI::doTriangleJumpsAsync(engine::Handle<SinglePlayerNetworkedPlayer> target) {
    if (!At(target)) {
        FinishedJump();
        co_return;
    }
    engine::Random& random = engine::Random::Shared();
    // The first side points in a random direction, whatever the player's position: the target is
    // needed only to start this chain.
    engine::Vec3 leap = engine::Rotation::AngleAxis(random.Range(0.0f, 360.0f), kUp) * Flat(transform().forward());
    leap = FlatUnit(leap, engine::Vec3(0, 0, 1)) * TriangleDist();
    // Turning the same way by 120 degrees after each leap closes an equilateral triangle every
    // three leaps. Six leaps trace it twice, while the two at full health leave it open.
    const float turn = random.Range(0.0f, 1.0f) < 0.5f ? -120.0f : 120.0f;
    const int n = TriangleJumps();
    for (int i = 0; i < n; ++i) {
        if (dead) break;
        const auto hit = EnemyWorld::SamplePosition(transform().position() + leap, 3.0f, navGroup, true);
        // With no ground within 3 units of the corner the chain ends at once, without the recovery
        // pause.
        if (!hit) break;
        jumpEndPosition = *hit;
        const bool last = i == n - 1;
        co_await doJumpAsync(NumShots(), last);
        if (last) co_return; // the leap's own recovery ended the chain
        leap = engine::Rotation::AngleAxis(turn, kUp) * leap;
        const float gap = JumpTimeGap();
        if (gap > 0) co_await engine::Wait::Seconds(gap);
    }
    FinishedJump();
}

engine::Sequence HamberderMinibossAI::doChaseJumpsAsync(engine::Handle<SinglePlayerNetworkedPlayer> target) {
    if (!At(target)) {
        FinishedJump();
        co_return;
    }
    const int n = ChaseJumps();
    bool last = false;
    for (int i = 0; i < n && !dead; ++i) {
        engine::Transform* at = At(target);
        if (!at) break;
        // Distance and direction are read again for each leap, so the chase follows a moving
        // player and adapts to lost health.
        const float dist = ChaseDist();
        const engine::Vec3 position = transform().position();
        const engine::Vec3 dir = FlatUnit(at->position() - position, Flat(transform().forward()));
        const auto hit = EnemyWorld::SamplePosition(position + dir * dist, 1.0f, navGroup, true);
        if (!hit) break;
        jumpEndPosition = *hit;
        co_await doJumpAsync(NumShots(), false);
        at = At(target);
        if (!at || last) break;
        // Coming within one leap of the player grants one final leap. With leaps of 5 and a player
        // standing 12 units away, the first leaves 7 and the second leaves 2, so the third is the
        // last; it keeps its full length and passes the player by 3.
        if (glm::distance(Flat(at->position()), Flat(transform().position())) < dist) last = true;
    }
    co_await engine::Wait::Seconds(kRecovery);
    FinishedJump();
}

void HamberderMinibossAI::EndIntro() {
    HamberderAI::EndIntro();
    BossFightLog::IntroductionEnded(ViewId(*this));
}

void HamberderMinibossAI::Die(const engine::NetPlayer& damager) {
    HamberderAI::Die(damager);
    BossFightLog::Died(ViewId(*this));
}

void HamberderMinibossAI::FinishedJump() {
    // A chain cut short by death ends here too; a dead body stays where it fell.
    if (dead) return;
    // The agent must be enabled and moved to the landing spot before the controller is told,
    // because the controller then enters its wander state and sets a new destination.
    overrideMovement = false;
    if (engine::NavAgent* agent = navAgent()) {
        agent->SetEnabled(true);
        agent->Warp(transform().position());
    }
    if (auto* controller = dynamic_cast<HamberderMinibossAIController*>(aiController())) controller->OnFinishedJump();
}

void HamberderMinibossAI::OnLateFrame() {
    HamberderAI::OnLateFrame();
    engine::GameObject* marker = landingMarker.Get();
    if (!marker) return;
    // The marker shows from take-off's wind-up until the body is down again.
    const bool show = !dead && overrideMovement && leaping;
    // The marker is moved before it is activated, so it does not appear at the previous landing
    // point.
    if (show) marker->transform().SetPosition(jumpEndPosition + engine::Vec3(0, 0.05f, 0));
    if (marker->activeSelf() != show) marker->SetActive(show);
}
