/*
 * Runs a boss's three attacks, its escalation as health falls and its networked shots. An attack's
 * entry point starts a sequence that takes movement away from the navigation agent, steps a
 * ShotSchedule each frame, then hands movement back before the controller changes state.
 * HealthScale feeds the durations, shot counts and strafe speed, which are read once per attack.
 * The sequences share the pose goals, the muzzle index and overrideMovement, so they rely on
 * running one at a time. They stop by themselves when the body dies.
 */
#include "enemies/HeavyDroneMinibossAI.h"

#include <algorithm>
#include <cmath>

#include "core/GameObject.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "enemies/BossFightLog.h"
#include "enemies/BossUI.h"
#include "enemies/EnemyWorld.h"
#include "enemies/HeavyDroneMinibossAIController.h"
#include "enemies/VolleyProjectile.h"
#include "math/MathUtil.h"
#include "math/Random.h"
#include "math/Rotation.h"
#include "navigation/NavAgent.h"
#include "net/NetworkView.h"
#include "net/RpcRegistry.h"
#include "player/IProjectile.h"
#include "render/Camera.h"
#include "services/Util.h"

namespace {
const engine::Vec3 kUp(0, 1, 0);
engine::Vec3 Flat(engine::Vec3 v) {
    return {v.x, 0, v.z};
}
engine::Quat Turn(float degrees) {
    return engine::Rotation::AngleAxis(degrees, kUp);
}
engine::Transform* At(const engine::Handle<SinglePlayerNetworkedPlayer>& target) {
    return EnemyWorld::PlayerTransform(EnemyWorld::ResolvePlayer(target));
}
float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
float Fraction(double begin, float duration) {
    // A duration of zero or less counts as already finished, which also avoids dividing by zero.
    // Begun at 10 with a duration of 4, time 11 gives 0.25.
    if (duration <= 0) return 1;
    return static_cast<float>(std::clamp((engine::Time::time() - begin) / duration, 0.0, 1.0));
}
// Ease in and out over [0, 1].
float Ease(float t) {
    // The clamp has to come first, because the cubic turns back down beyond 1. An input of 0.25
    // gives 0.15625 and 0.5 gives 0.5; the slope is zero at both ends, so a dash starts and stops
    // softly.
    t = Clamp01(t);
    return t * t * (3 - 2 * t);
}
int ViewId(GeneralAI& body) {
    engine::NetworkView* view = body.GetNetworkView();
    return view ? view->viewId() : 0;
}
// The report's attack names, in the order of the controller's choice.
enum ReportAttack { kSweep = 0, kStrafe = 1, kVolley = 2 };
// Lean of the pose into each attack, degrees.
constexpr float kSweepLean = 12, kVolleyLean = -18, kStrafeBank = 22;
} // namespace

void HeavyDroneMinibossAI::RegisterRemoteCalls() {
    engine::RpcRegistry::Register<HeavyDroneMinibossAI>("SyncedAttack", &HeavyDroneMinibossAI::SyncedAttack);
    engine::RpcRegistry::Register<HeavyDroneMinibossAI>("SyncedVolleyAttack", &HeavyDroneMinibossAI::SyncedVolleyAttack);
}

bool HeavyDroneMinibossAI::ShotSchedule::Tick(float u) {
    // With step 0.25 the marks are 0.001, 0.251, 0.501 and 0.751, so u climbing from 0 to 1 in
    // increments smaller than step gives four shots. The first mark sits just above 0 so that a u
    // held at 0 during an attack's lead-in fires nothing.
    const bool fire = previous < mark && u >= mark;
    if (fire) mark += step;
    previous = u;
    return fire;
}

HeavyDroneMinibossAIController* HeavyDroneMinibossAI::minibossController() {
    if (HeavyDroneMinibossAIController* c = controller_.Get()) return c;
    auto* c = dynamic_cast<HeavyDroneMinibossAIController*>(aiController());
    controller_ = engine::Handle<HeavyDroneMinibossAIController>(c);
    return c;
}

// ---- Set-up.

void HeavyDroneMinibossAI::OnStart() {
    // The static initialiser runs once per process, so the handlers are registered a single time
    // however many of these bosses start.
    static const bool registered = (RegisterRemoteCalls(), true);
    (void)registered;
    GeneralAI::OnStart();
    SettleOnMesh(kSettleRadius);
    raycastHitsSorted.reserve(raycastHitsArray.size());
    HideWarning();
    SetRack(false);
    for (auto& d : phaseDressing)
        if (engine::GameObject* g = d.Get()) g->SetActive(false);
    SetAnimTrigger("BossIntro Init");
    BossFightLog::Joined(ViewId(*this), enemyType, {"sweep", "strafe", "volley"});
}

void HeavyDroneMinibossAI::SetUpUI() {
    if (BossUI* bar = BossUI::Instance()) {
        bar->Claim(bossName);
        enemyUI = engine::Handle<EnemyUI>(bar);
        return;
    }
    GeneralAI::SetUpUI();
}

engine::Sequence HeavyDroneMinibossAI::DoIntroStuffAsync() {
    doingIntro = true;
    SetAnimTrigger("BossIntro Play");
    TriggerUIIntro();
    EnemyWorld::PlaySound2D(introSound, 1.0f);
    co_await engine::Wait::Seconds(kIntroDuration);
    FinishUIIntro();
    doingIntro = false;
}

void HeavyDroneMinibossAI::EndIntro() {
    GeneralAI::EndIntro();
    BossFightLog::IntroductionEnded(ViewId(*this));
}

void HeavyDroneMinibossAI::Die(const engine::NetPlayer& damager) {
    GeneralAI::Die(damager);
    BossFightLog::Died(ViewId(*this));
    // The attack sequences leave through co_return once dead is set and tidy nothing up, so the
    // warning line and the rack have to be put away here.
    HideWarning();
    SetRack(false);
}

// ---- Health and escalation.

float HeavyDroneMinibossAI::HealthPercentage() {
    if (startingHealth <= 0) return 0;
    // Both values become floats before the division, which would otherwise drop the fraction: 30
    // of 80 gives 37.5.
    return std::clamp(static_cast<float>(health) / static_cast<float>(startingHealth) * 100.0f, 0.0f, 100.0f);
}

float HeavyDroneMinibossAI::HealthScale() {
    return Clamp01((HealthPercentage() - 25.0f) / 75.0f);
}

float HeavyDroneMinibossAI::SweepAttackDuration() {
    // At 62.5 percent health the scale is 0.5, so a tuning of 1 to 3 seconds gives 2. At a quarter
    // or less the minimum applies in full.
    return minSweepAttackDuration + (maxSweepAttackDuration - minSweepAttackDuration) * HealthScale();
}

int HeavyDroneMinibossAI::SweepShots() {
    // Counts run the other way from durations: they start at the maximum and come down as the
    // scale rises, so a weaker boss fires more. With 4 and 10, half scale gives 7.
    return engine::MathUtil::RoundToInt(static_cast<float>(maxSweepShots) +
                                        static_cast<float>(minSweepShots - maxSweepShots) * HealthScale());
}

float HeavyDroneMinibossAI::VolleyAttackDuration() {
    return minVolleyAttackDuration + (maxVolleyAttackDuration - minVolleyAttackDuration) * HealthScale();
}

int HeavyDroneMinibossAI::VolleyShots() {
    return engine::MathUtil::RoundToInt(static_cast<float>(maxVolleyShots) +
                                        static_cast<float>(minVolleyShots - maxVolleyShots) * HealthScale());
}

float HeavyDroneMinibossAI::StrafeShotsPerUnit() {
    return maxStrafeShotsPerUnit + (minStrafeShotsPerUnit - maxStrafeShotsPerUnit) * HealthScale();
}

float HeavyDroneMinibossAI::StrafeDuration(float distance) {
    engine::NavAgent* agent = navAgent();
    // The factor is 4 at full health and 8 at a quarter. With an agent speed of 3, a run of 6
    // units takes 0.5 seconds at first and 0.25 at the end. A speed of zero returns a duration of
    // 0, which Fraction treats as finished, so the body arrives in one step.
    const float speed = (8.0f - 4.0f * HealthScale()) * (agent ? agent->speed : 1.0f);
    return speed > 0 ? distance / speed : 0.0f;
}

int HeavyDroneMinibossAI::PhaseFor(float percent) {
    // The lower threshold is tested first, since 20 percent would pass the other test too. Both
    // comparisons are strict: exactly 50 is still phase 0 and exactly 25 still phase 1.
    if (percent < kOverdrivePercent) return 2;
    if (percent < kDamagedPercent) return 1;
    return 0;
}

void HeavyDroneMinibossAI::Damage(const engine::NetPlayer& damager, int damage, bool crit) {
    GeneralAI::Damage(damager, damage, crit);
    if (dead) return;
    const int now = PhaseFor(HealthPercentage());
    // The phase only ever rises here, so regained health does not undo it. One hit from 60 to 20
    // percent goes straight from phase 0 to 2, and the loop below then switches on elements 0 and
    // 1 together.
    if (now <= phase) return;
    phase = now;
    // A phase change shows: smoke, then fire, a burst of sparks and a warning wail.
    for (size_t i = 0; i < phaseDressing.size(); ++i)
        if (engine::GameObject* g = phaseDressing[i].Get()) g->SetActive(static_cast<int>(i) < phase);
    BossFightLog::PhaseReached(ViewId(*this), phase);
    EnemyWorld::PlaySound2D(phaseSound, 1.0f);
    EnemyWorld::DoEffect(E_EFFECT_TYPE::ROCKET_IMPACT_WORLD, transform().position() + kUp * 2.0f,
                         engine::Rotation::Identity(), 0);
}

// ---- Every frame.

void HeavyDroneMinibossAI::AIMovement() {
    GeneralAI::AIMovement();
    engine::NavAgent* agent = navAgent();
    HeavyDroneMinibossAIController* c = minibossController();
    engine::Transform* at = c ? At(c->target) : nullptr;
    if (!at) {
        if (agent) agent->updateRotation = true;
        return;
    }
    // While there is a target this method owns the heading; left on, the agent would turn the body
    // toward its path at the same time.
    if (agent) agent->updateRotation = false;
    vecToTarget = Flat(at->position() - transform().position());
    if (glm::length(vecToTarget) < 1e-4f) return;
    // Each frame covers a share of the turn that remains, 3 percent at a frame time of 0.02
    // seconds, so the body trails a moving player instead of snapping to them.
    transform().SetRotation(engine::Rotation::Slerp(transform().rotation(), engine::Rotation::LookRotation(vecToTarget),
                                                    engine::Time::deltaTime() * 1.5f));
}

void HeavyDroneMinibossAI::OnLateFrame() {
    // The pose eases toward the lean of the attack under way.
    engine::GameObject* p = pose.Get();
    if (!p) return;
    // A frame of 0.02 seconds closes 12 percent of the gap. The clamp matters for frames longer
    // than a sixth of a second, where the pose would otherwise overshoot its goal.
    const float k = Clamp01(6.0f * engine::Time::deltaTime());
    lean += (leanGoal_ - lean) * k;
    bank += (bankGoal_ - bank) * k;
    p->transform().SetLocalRotation(engine::Rotation::Euler(lean, 0, bank));
}

void HeavyDroneMinibossAI::Idle() {
    if (dead) return;
    // The attack sequences set "Fire Attack Front" and "RocketAim" and do not clear them when they
    // end, so they are cleared here.
    SetAnimBool("Idle", true);
    SetAnimBool("Look Around", false);
    SetAnimBool("Fire Attack Front", false);
    SetAnimBool("RocketAim", false);
}

// ---- Shots.

void HeavyDroneMinibossAI::FireNextMuzzle(int damage, float convergence) {
    engine::GameObject* muzzle = nullptr;
    if (!muzzles.empty()) {
        // The index is shared with FireVolleyShell, so the turn carries on from one attack to the
        // next: three muzzles go 0, 1, 2, 0. A muzzle whose handle no longer resolves still uses
        // up its turn, and that shot leaves from the body's own transform.
        muzzle = muzzles[static_cast<size_t>(muzzleIndex) % muzzles.size()].Get();
        muzzleIndex = (muzzleIndex + 1) % static_cast<int>(muzzles.size());
    }
    const engine::Transform& from = muzzle ? muzzle->transform() : transform();
    const engine::Vec3 position = from.position();
    // Level, whatever the pose: the nose-down lean that shows a sweep coming pitched the guns enough
    // to put every bolt into the floor a few units out, short of a player standing in the rake.
    engine::Vec3 heading = Flat(from.forward());
    // Converged on the body's line at `convergence` units: the pods sit well out to each side, and
    // bolts parallel to the body's line straddled whatever stood on it.
    if (convergence > 0) heading = Flat(transform().position() + Flat(transform().forward()) * convergence - position);
    // For a level body, a muzzle 2 units to its right with a convergence of 10 gets the heading
    // (-2, 0, 10) in the body's frame, about 11 degrees inward. A muzzle pointing straight up or
    // down has no level heading, so its own rotation is used instead.
    const engine::Quat orientation =
        glm::length(heading) > 1e-4f ? engine::Rotation::LookRotation(heading) : from.rotation();
    engine::NetworkView* view = GetNetworkView();
    // A body without a network identity runs the same handler directly with the same arguments, so
    // both routes share one way of making the shot.
    if (view && view->viewId() != 0)
        view->RPC("SyncedAttack", engine::RpcTarget::All, position, orientation, static_cast<int32_t>(damage));
    else
        SyncedAttack(position, orientation, damage);
}

void HeavyDroneMinibossAI::FireVolleyShell(SinglePlayerNetworkedPlayer* target) {
    engine::GameObject* muzzle = nullptr;
    if (!muzzles.empty()) {
        muzzle = muzzles[static_cast<size_t>(muzzleIndex) % muzzles.size()].Get();
        muzzleIndex = (muzzleIndex + 1) % static_cast<int>(muzzles.size());
    }
    const engine::Vec3 position = muzzle ? muzzle->transform().position() : transform().position() + kUp * 2.0f;
    // Straight up, rolled about the vertical at random.
    const engine::Quat orientation =
        Turn(engine::Random::Shared().Range(0.0f, 360.0f)) * engine::Rotation::AngleAxis(-90.0f, engine::Vec3(1, 0, 0));
    // The random landing point is drawn here and sent with the call. Drawn in the handler instead,
    // it would differ between the machines that receive it.
    const engine::Vec3 landing = GetTargetPos(target);
    engine::NetworkView* view = GetNetworkView();
    if (view && view->viewId() != 0)
        view->RPC("SyncedVolleyAttack", engine::RpcTarget::All, position, orientation,
                  static_cast<int32_t>(volleyShotDamage), landing);
    else
        SyncedVolleyAttack(position, orientation, volleyShotDamage, landing);
}

void HeavyDroneMinibossAI::SyncedAttack(engine::Vec3 position, engine::Quat orientation, int32_t damage) {
    // Counted before the shot is created, so a call that ends early for want of a prefab instance
    // or a projectile component still counts.
    ++shotsFired;
    engine::GameObject* shot = EnemyWorld::CreatePooled(regularAttackPrefab, position, orientation);
    if (!shot) return;
    IProjectile* projectile = shot->GetComponent<IProjectile>();
    if (!projectile) return;
    projectile->Init(this, damage);
    projectile->Cast(IsMine(), true, raycastHitsArray, raycastHitsSorted, nullptr);
}

void HeavyDroneMinibossAI::SyncedVolleyAttack(engine::Vec3 position, engine::Quat orientation, int32_t damage,
                                              engine::Vec3 landingPos) {
    ++shotsFired;
    engine::GameObject* shot = EnemyWorld::CreatePooled(volleyAttackPrefab, position, orientation);
    if (!shot) return;
    IProjectile* projectile = shot->GetComponent<IProjectile>();
    if (!projectile) return;
    projectile->Init(this, damage);
    // The landing point and radius are set before Cast so that they are in place when the shell
    // starts. A projectile of another type is still cast, just without them.
    if (auto* volley = dynamic_cast<VolleyProjectile*>(projectile)) {
        volley->landingPos = landingPos;
        volley->volleyRadius = volleyRadius;
    }
    projectile->Cast(IsMine(), true, raycastHitsArray, raycastHitsSorted, nullptr);
}

engine::Vec3 HeavyDroneMinibossAI::GetTargetPos(SinglePlayerNetworkedPlayer* target) {
    engine::Random& random = engine::Random::Shared();
    const engine::Vec3 direction = Turn(random.Range(0.0f, 360.0f)) * engine::Vec3(0, 0, 1);
    engine::Transform* at = EnemyWorld::PlayerTransform(target);
    const engine::Vec3 from = at ? at->position() : transform().position();
    // With a radius of 5, shells land 0 to 5 units from the player, and closer points are the
    // denser ones because the distance, not the area, is drawn evenly. With no player the centre
    // is the boss itself, and the range becomes 2.5 to 5 to keep shells off its own position.
    const float distance = at ? random.Range(0.0f, volleyRadius) : random.Range(volleyRadius / 2, volleyRadius);
    const engine::Vec3 point = from + direction * distance;
    // A point off the mesh is first moved to walkable ground within 3 units. Failing that, the ray
    // from the centre toward the point decides where the shell comes down.
    if (auto hit = EnemyWorld::SamplePosition(point, 3.0f, E_NAV_GROUP::SMALL, true)) return *hit;
    return EnemyWorld::NavRaycast(from, point, E_NAV_GROUP::SMALL);
}

// ---- Helpers.

void HeavyDroneMinibossAI::BeginMove() {
    // The sequences write the transform directly, so the agent is switched off; left on, it would
    // go on steering the same body.
    overrideMovement = true;
    if (engine::NavAgent* agent = navAgent()) agent->SetEnabled(false);
}

void HeavyDroneMinibossAI::EndMove() {
    overrideMovement = false;
    // The agent is enabled first and then warped to where the attack left the body, so it does not
    // carry on from the place where it was switched off.
    if (engine::NavAgent* agent = navAgent()) {
        agent->SetEnabled(true);
        agent->Warp(transform().position());
    }
}

void HeavyDroneMinibossAI::Finished() {
    // The pose and the warnings are reset before the test for death, so a dead body is tidied too;
    // only the controller is not told. Callers hand movement back first, because the controller
    // may start a new state at once.
    leanGoal_ = bankGoal_ = 0;
    HideWarning();
    SetRack(false);
    if (dead) return;
    if (HeavyDroneMinibossAIController* c = minibossController()) c->OnFinishedAttack();
}

void HeavyDroneMinibossAI::ShowWarning(engine::Vec3 from, engine::Vec3 direction, float length) {
    engine::GameObject* line = warningLine.Get();
    const engine::Vec3 d = Flat(direction);
    if (!line || glm::length(d) < 1e-4f || length < 1e-3f) return;
    if (!line->activeSelf()) line->SetActive(true);
    // The line lies at a fixed height whatever the body's own. Below, only the z scale changes, so
    // the line stretches to the length while its width stays as the template set it.
    line->transform().SetPosition(engine::Vec3(from.x, 0.06f, from.z));
    line->transform().SetRotation(engine::Rotation::LookRotation(d));
    const engine::Vec3 scale = line->transform().localScale();
    line->transform().SetLocalScale({scale.x, scale.y, length});
}

void HeavyDroneMinibossAI::HideWarning() {
    if (engine::GameObject* line = warningLine.Get(); line && line->activeSelf()) line->SetActive(false);
}

void HeavyDroneMinibossAI::SetRack(bool on) {
    if (engine::GameObject* rack = volleyRack.Get(); rack && rack->activeSelf() != on) rack->SetActive(on);
}

// ---- Keeping in view: the player must see what shoots them.

float HeavyDroneMinibossAI::ViewReach(const engine::Camera& view, engine::Vec3 from, engine::Vec3 direction,
                                      float most) const {
    const auto seen = [&](float s) {
        const engine::Vec3 v = view.WorldToViewportPoint(Flat(from) + direction * s + kUp * kHoverHeight);
        // The test on z rejects points behind the camera, which can otherwise project to
        // coordinates inside the picture.
        return v.z > 0 && v.x >= kViewMargin && v.x <= 1 - kViewMargin && v.y >= kViewMargin && v.y <= 1 - kViewMargin;
    };
    constexpr float kStep = 0.5f;
    float reach = 0;
    // The march stops at the first hidden sample, so visible ground beyond a gap does not count.
    // If the view ends 4.2 units out, the reach is 4; if the first sample is hidden, it is 0. The
    // small slack keeps the last sample when `most` falls a hair short of it.
    for (float s = kStep; s <= most + 1e-3f && seen(s); s += kStep) reach = s;
    return reach;
}

bool HeavyDroneMinibossAI::GetViewedDistancePoint(engine::Transform* target, float distance, engine::Vec3& point,
                                                  const engine::Camera* view) {
    if (!view) return GetDistancePoint(target, distance, point);
    if (!target) return false;
    // The same draw as GetDistancePoint: a bearing within 30 degrees of where it is now.
    const engine::Vec3 away = Flat(transform().position() - target->position());
    const engine::Vec3 base = glm::length(away) > 1e-4f ? glm::normalize(away) : engine::Vec3(0, 0, -1);
    const float drawn = engine::Random::Shared().Range(-30.0f, 30.0f);
    // Turned further only when the drawn bearing shows too little (the short side of a tall screen).
    static constexpr float kTurns[] = {0, 30, -30, 60, -60, 90, -90, 135, -135, 180};
    engine::Vec3 direction = Turn(drawn) * base;
    float reach = -1;
    for (float turn : kTurns) {
        const engine::Vec3 d = Turn(drawn + turn) * base;
        const float r = ViewReach(*view, target->position(), d, distance);
        // A turn has to beat the best reach by a margin, so on a tie the earlier bearing, nearer
        // to the drawn one, is kept.
        if (r > reach + 1e-3f) {
            reach = r;
            direction = d;
        }
        // The first bearing that shows enough ends the search. For a distance of 10, a drawn
        // bearing that shows 4 units is not enough, and a turn of 30 degrees that shows 7 is.
        if (r >= std::min(distance, kNearestFight)) break;
    }
    // If no bearing shows more than 4 units of a wanted 10, the result is still 6: fighting room
    // wins over staying in the picture. For a wanted distance of 5 both bounds are 5, so that
    // distance is used as it stands.
    const float d = std::clamp(reach, std::min(distance, kNearestFight), distance);
    auto hit = EnemyWorld::SamplePosition(target->position() + direction * d, 1.0f, navGroup, true);
    if (!hit) return false;
    point = *hit;
    return true;
}

// ---- Sweep: the guns swing across the player, from the nearer side through to the other.

bool HeavyDroneMinibossAI::SweepAttack(SinglePlayerNetworkedPlayer* targetPlayer) {
    engine::Transform* at = EnemyWorld::PlayerTransform(targetPlayer);
    if (!at || IsOccluded(at)) return false;
    ++attacksBegun;
    BossFightLog::AttackBegan(ViewId(*this), kSweep);
    StartSequence(SweepAsync(EnemyWorld::PlayerHandle(targetPlayer)));
    return true;
}

engine::Sequence HeavyDroneMinibossAI::SweepAsync(engine::Handle<SinglePlayerNetworkedPlayer> target) {
    BeginMove();
    const engine::Vec3 position = transform().position();
    engine::Transform* at = At(target);
    const engine::Vec3 to = at ? Flat(at->position() - position) : Flat(transform().forward());
    engine::Quat neutral = engine::Rotation::LookRotation(glm::length(to) > 1e-4f ? to : engine::Vec3(0, 0, 1));
    engine::Quat opening = Turn(-sweepAttackAngle), closing = Turn(sweepAttackAngle);
    const engine::Quat now = transform().rotation();
    // The sweep opens on the side the body already faces. With the player at 0 degrees, a
    // half-width of 80 and the body at 30, the +80 end is 50 degrees away and the -80 end 110, so
    // the two are swapped and the sweep runs from +80 to -80.
    if (engine::Rotation::Angle(now, closing * neutral) < engine::Rotation::Angle(now, opening * neutral))
        std::swap(opening, closing);
    SetAnimBool("Fire Attack Front", true);
    EnemyWorld::PlaySoundAt(sweepSound, position, 1.0f);
    leanGoal_ = kSweepLean;
    const float duration = SweepAttackDuration();
    ShotSchedule schedule;
    schedule.step = 1.0f / static_cast<float>(std::max(1, SweepShots()));
    if ((at = At(target))) {
        const engine::Vec3 again = Flat(at->position() - transform().position());
        if (glm::length(again) > 1e-4f) neutral = engine::Rotation::LookRotation(again);
    }
    const double begin = engine::Time::time();
    while (engine::Time::time() - begin < duration) {
        if (dead) co_return;
        const float t = Fraction(begin, duration);
        // The first quarter maps to 0, which keeps the guns silent while the warning shows. With a
        // duration of 2 seconds and four shots, they fire at about 0.5, 0.88, 1.25 and 1.63
        // seconds.
        const float u = Clamp01((t - 0.25f) / 0.75f);
        if (schedule.Tick(u)) {
            engine::Transform* aim = At(target);
            // The bolts converge at the player's present distance, so those from both sides cross
            // at the range where the player stands. Without a player they keep the muzzles' own
            // level headings.
            FireNextMuzzle(sweepShotDamage, aim ? glm::length(Flat(aim->position() - transform().position())) : 0.0f);
        }
        // The rake is laid across where the player stands now, not where they stood when it began:
        // a step aside does not leave the whole sweep behind (a dodge has to be timed to the shots).
        if ((at = At(target))) {
            const engine::Vec3 now = Flat(at->position() - transform().position());
            if (glm::length(now) > 1e-4f) neutral = engine::Rotation::LookRotation(now);
        }
        // The offset between the two ends is applied on top of the direction to the player, so at
        // t = 0.5 it cancels out and the goal faces them squarely. The body only eases toward this
        // goal and therefore trails it.
        const engine::Quat goal = engine::Rotation::Slerp(opening, closing, t) * neutral;
        transform().SetRotation(engine::Rotation::Slerp(transform().rotation(), goal, 2.0f * engine::Time::deltaTime()));
        // The quiet first quarter draws the line the guns are about to rake along.
        if (t < 0.25f)
            ShowWarning(transform().position(), transform().forward(), kWarningLength);
        else
            HideWarning();
        co_await engine::Wait::NextFrame();
    }
    // Death can come during the last wait, after the check inside the loop, so it is tested again
    // before movement and the controller are touched.
    if (dead) co_return;
    EndMove();
    Finished();
}

// ---- Strafe: a dash sideways past the player, firing from the flank.

bool HeavyDroneMinibossAI::StrafeDestination(SinglePlayerNetworkedPlayer* target, engine::Vec3& destination) {
    engine::Transform* at = EnemyWorld::PlayerTransform(target);
    if (!at || IsOccluded(at)) return false;
    const engine::Vec3 position = transform().position();
    const engine::Vec3 v = Flat(at->position() - position);
    const float a = engine::Random::Shared().Range(10.0f, 80.0f);
    // The same angle is tried on both sides of the line to the player, with a ray ten times the
    // player's distance, and the side with more open ground wins. At 10 to 80 degrees off that
    // line, the run goes past the player instead of through them.
    const engine::Vec3 c1 = EnemyWorld::NavRaycast(position, position + (Turn(a) * v) * 10.0f, navGroup);
    const engine::Vec3 c2 = EnemyWorld::NavRaycast(position, position + (Turn(-a) * v) * 10.0f, navGroup);
    engine::Vec3 dest = glm::distance(c1, position) > glm::distance(c2, position) ? c1 : c2;
    const float d = glm::distance(dest, position);
    // A cramped run is refused, which also protects the division by d below. A player at the
    // body's own position gives two rays of no length and ends here as well.
    if (d <= 2.0f) return false;
    // The run is at most twice the level distance to the player: with the player 5 units away, an
    // open run of 18 is cut to 10.
    const float cap = 2.0f * glm::length(v);
    if (d > cap) dest = position + (dest - position) / d * cap;
    destination = dest;
    return true;
}

bool HeavyDroneMinibossAI::StrafeAttack(SinglePlayerNetworkedPlayer* targetPlayer) {
    engine::Vec3 destination;
    if (!StrafeDestination(targetPlayer, destination)) return false;
    const engine::Vec3 position = transform().position();
    const engine::Vec3 line = Flat(destination - position);
    engine::Transform* at = EnemyWorld::PlayerTransform(targetPlayer);
    // The body faces square to its run, on the side where the player stands. The transform needs
    // no null test, because StrafeDestination has just returned false for a player without one.
    const float side = Util::AngleSigned(line, Flat(at->position() - position), kUp) < 0 ? -90.0f : 90.0f;
    ++attacksBegun;
    BossFightLog::AttackBegan(ViewId(*this), kStrafe);
    StartSequence(StrafeAsync(destination, Turn(side) * engine::Rotation::LookRotation(line)));
    return true;
}

engine::Sequence HeavyDroneMinibossAI::StrafeAsync(engine::Vec3 destination, engine::Quat facing) {
    BeginMove();
    const engine::Vec3 start = transform().position();
    const engine::Vec3 line = Flat(destination - start);
    const float distance = glm::length(line);
    // It banks toward where it is going and shows the line of its run before it dashes.
    const float right = glm::dot(line, facing * engine::Vec3(1, 0, 0));
    bankGoal_ = right > 0 ? -kStrafeBank : kStrafeBank;
    SetAnimBool("Fire Attack Front", true);
    EnemyWorld::PlaySoundAt(strafeSound, start, 1.0f);
    double begin = engine::Time::time();
    while (engine::Time::time() - begin < strafeWindUp) {
        if (dead) co_return;
        ShowWarning(start, line, distance);
        transform().SetRotation(engine::Rotation::Slerp(transform().rotation(), facing, engine::Time::deltaTime() * 3.0f));
        co_await engine::Wait::NextFrame();
    }
    HideWarning();
    // Read after the wind-up, so health lost while the warning shows already speeds up this dash.
    const float duration = StrafeDuration(distance);
    ShotSchedule schedule;
    // A run of 10 units at 0.2 shots per unit gives 2 shots, and one of 11 units gives 3. The
    // small subtraction stops a rounding error just above a whole number from adding a shot; the
    // lower bound of 1 gives even a short run its shot and avoids dividing by zero.
    schedule.step = 1.0f / static_cast<float>(
                               std::max(1, static_cast<int>(std::ceil(StrafeShotsPerUnit() * distance - 1e-4f))));
    begin = engine::Time::time();
    while (true) {
        // The loop ends on position, not on the clock: once the fraction reaches 1, the body is
        // placed at the destination, and the next pass finds it there.
        if (glm::distance(transform().position(), destination) < 1e-3f) {
            overrideMovement = false;
            if (engine::NavAgent* agent = navAgent()) {
                agent->SetEnabled(true);
                agent->Warp(destination);
            }
            Finished();
            co_return;
        }
        if (dead) co_return;
        const float f = Fraction(begin, duration);
        // The first fifth of the dash is silent. Shots are timed by the clock while the position
        // is eased, so they lie further apart on the ground in the middle of the run than at its
        // ends.
        if (schedule.Tick(Clamp01((f - 0.2f) / 0.8f))) FireNextMuzzle(strafeShotDamage);
        transform().SetRotation(engine::Rotation::Slerp(transform().rotation(), facing, engine::Time::deltaTime() * 3.0f));
        transform().SetPosition(start + (destination - start) * Ease(f));
        co_await engine::Wait::NextFrame();
    }
}

// ---- Volley: shells lobbed high to land round the player.

bool HeavyDroneMinibossAI::VolleyAttack(SinglePlayerNetworkedPlayer* targetPlayer) {
    lastVolleyTarget = EnemyWorld::PlayerHandle(targetPlayer);
    ++attacksBegun;
    BossFightLog::AttackBegan(ViewId(*this), kVolley);
    // Unlike the other two attacks, this one makes no test for occlusion: its shells are sent to a
    // landing point and not along a line of fire.
    StartSequence(VolleyAsync(lastVolleyTarget));
    return true;
}

engine::Sequence HeavyDroneMinibossAI::VolleyAsync(engine::Handle<SinglePlayerNetworkedPlayer> target) {
    BeginMove();
    SetAnimBool("RocketAim", true);
    SetAnimBool("Fire Attack Front", true);
    SetRack(true);
    leanGoal_ = kVolleyLean;
    EnemyWorld::PlaySoundAt(volleySound, transform().position(), 1.0f);
    const float duration = VolleyAttackDuration();
    ShotSchedule schedule;
    schedule.step = 1.0f / static_cast<float>(std::max(1, VolleyShots()));
    const double begin = engine::Time::time();
    while (engine::Time::time() - begin < duration) {
        if (dead) co_return;
        // With 3 seconds and 12 shells, the first 0.6 seconds pass without a shot and the shells
        // then follow about 0.2 seconds apart.
        const float u = Clamp01((Fraction(begin, duration) - 0.2f) / 0.8f);
        // The player is resolved anew for each shell, so the volley follows them as they move. If
        // they are gone, GetTargetPos receives null and scatters the remaining shells round the
        // boss.
        if (schedule.Tick(u)) FireVolleyShell(EnemyWorld::ResolvePlayer(target));
        co_await engine::Wait::NextFrame();
    }
    if (dead) co_return;
    EndMove();
    leanGoal_ = 0;
    SetRack(false);
    if (HeavyDroneMinibossAIController* c = minibossController()) {
        // The volley does not go through Finished: it resets the lean and the rack itself and sets
        // the idle state directly. The target is cleared first, so that whatever entering idle
        // sets off starts without it.
        c->target.Reset();
        c->SetState(&c->idleState);
    }
}
