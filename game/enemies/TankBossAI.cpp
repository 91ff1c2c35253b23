/*
 * Runs the tank's fight. Each attack has a Do method that checks whether it can start and then
 * launches a sequence, which steps frame by frame and hands the controller back to idle at its
 * end. Circle, strafe and ram set overrideMovement and switch the nav agent off, so that Animate
 * leaves the turret to them; EndMove undoes both before ToIdle. Gun attacks time their shells with
 * a ShotSchedule and fire through Shoot, which reaches SyncedAttack directly or as a remote call.
 * Damage updates bossState, from which turret speed and volley size are worked out.
 */
#include "enemies/TankBossAI.h"

#include <algorithm>
#include <cmath>

#include "content/Template.h"
#include "core/GameObject.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "enemies/BossFightLog.h"
#include "enemies/BossUI.h"
#include "enemies/EnemyProjectile.h"
#include "enemies/EnemyWorld.h"
#include "enemies/TankBossAIController.h"
#include "enemies/WaspAI.h"
#include "math/Random.h"
#include "math/Rotation.h"
#include "navigation/NavAgent.h"
#include "net/NetworkView.h"
#include "net/RpcRegistry.h"
#include "player/IProjectile.h"
#include "player/SinglePlayerNetworkedPlayer.h"
#include "services/Util.h"

namespace {
const engine::Vec3 kUp(0, 1, 0);
engine::Vec3 Flat(engine::Vec3 v) {
    return {v.x, 0, v.z};
}
engine::Vec3 FlatUnit(engine::Vec3 v) {
    v = Flat(v);
    const float len = glm::length(v);
    // A vector too short to have a direction gives zero instead of a division by almost nothing;
    // DoRamAttack tests for that zero.
    return len > 1e-5f ? v / len : engine::Vec3(0.0f);
}
engine::Quat Turn(float degrees) {
    return engine::Rotation::AngleAxis(degrees, kUp);
}
engine::Transform* At(const engine::Handle<SinglePlayerNetworkedPlayer>& target) {
    return EnemyWorld::PlayerTransform(EnemyWorld::ResolvePlayer(target));
}
float Fraction(double begin, float duration) {
    // No duration counts as already finished, so a strafe with strafeSpeed 0 jumps to its end
    // rather than dividing by zero.
    if (duration <= 0) return 1;
    return static_cast<float>(std::clamp((engine::Time::time() - begin) / duration, 0.0, 1.0));
}
int ViewId(GeneralAI& body) {
    engine::NetworkView* view = body.GetNetworkView();
    // 0 stands for a tank or minion without a network view.
    return view ? view->viewId() : 0;
}
// The report's attack names, in the order of TankBossAIController::Attack.
enum ReportAttack { kRam = 0, kBasic = 1, kCircle = 2, kStrafe = 3, kMinions = 4 };
float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
// Ease in and out over [0, 1].
float Ease(float t) {
    t = Clamp01(t);
    // The slope is zero at both ends, so a move starts and stops gently: 0.25 gives 0.0625 * 2.5 =
    // 0.156, and 0.5 gives 0.5.
    return t * t * (3 - 2 * t);
}
} // namespace

void TankBossAI::RegisterRemoteCalls() {
    engine::RpcRegistry::Register<TankBossAI>("SyncedAttack", &TankBossAI::SyncedAttack);
}

bool TankBossAI::ShotSchedule::Tick(float u) {
    // With step 0.25 the marks are 0.001, 0.251, 0.501 and 0.751, and the next, 1.001, lies beyond
    // the end of u, so exactly four shots fit. The small offset lets the first mark be crossed
    // from previous = 0 and keeps a last, extra shot from falling at u = 1.
    const bool fire = previous < mark && u >= mark;
    if (fire) mark += step;
    previous = u;
    return fire;
}

TankBossAIController* TankBossAI::tankController() {
    if (TankBossAIController* c = tankAIController_.Get()) return c;
    auto* c = dynamic_cast<TankBossAIController*>(aiController());
    tankAIController_ = engine::Handle<TankBossAIController>(c);
    return c;
}

// ---- Set-up.

void TankBossAI::OnStart() {
    // A local static is initialised once for the whole program, so the remote call is registered
    // by the first tank to start and not again by later ones.
    static const bool registered = (RegisterRemoteCalls(), true);
    (void)registered;
    GeneralAI::OnStart();
    SettleOnMesh(kSettleRadius);
    raycastHitsSorted.reserve(raycastHitsArray.size());
    // The lower bound matters because a negative maxMinions cast to size_t would ask for an
    // enormous reserve.
    minions.reserve(static_cast<size_t>(std::max(0, maxMinions)));
    // Every minion it can have alive at once is made now, asleep well below the arena: a call in
    // the fight wakes them rather than creating them.
    minionPool.Fill(E_ENEMY_TYPE::WASP, maxMinions, transform().position() - kUp * kMinionParkDepth);
    currentAttack.reserve(16);
    // Animate turns the hull itself, nose or tail first, and the agent's own steering would fight
    // it.
    if (engine::NavAgent* agent = navAgent()) agent->updateRotation = false;
    // The shell's speed is read from its template, looking only at the first root, so that the
    // lead worked out in Animate fits the shells really fired. With no template or no positive
    // speed, projectileSpeed keeps its earlier value.
    if (const engine::Template* shell = attackPrefab.Get()) {
        const auto& nodes = shell->nodes();
        if (!shell->roots().empty())
            for (const engine::TemplateComponent& c : nodes[static_cast<size_t>(shell->roots().front())].components)
                if (auto* p = dynamic_cast<EnemyProjectile*>(c.prototype.get()); p && p->speed > 0) projectileSpeed = p->speed;
    }
    SetDash(false);
    HideWarning();
    for (auto& d : phaseDressing)
        if (engine::GameObject* g = d.Get()) g->SetActive(false);
    SetAnimTrigger("BossIntro Init");
    // The names stand in the order of ReportAttack, since AttackBegan is later given the index and
    // not the name.
    BossFightLog::Joined(ViewId(*this), enemyType, {"ram", "basic", "circle", "strafe", "minions"});
}

void TankBossAI::EndIntro() {
    GeneralAI::EndIntro();
    BossFightLog::IntroductionEnded(ViewId(*this));
}

void TankBossAI::Die(const engine::NetPlayer& damager) {
    GeneralAI::Die(damager);
    BossFightLog::Died(ViewId(*this));
    // A wind-up that finds the tank dead returns without hiding its ground line, so the line is
    // put away here together with the dash effects.
    SetDash(false);
    HideWarning();
}

void TankBossAI::SetUpUI() {
    // When a boss bar exists the tank claims it under its name and uses it as enemyUI; the base's
    // own UI is set up only without one.
    if (BossUI* bar = BossUI::Instance()) {
        bar->Claim(bossName);
        enemyUI = engine::Handle<EnemyUI>(bar);
        return;
    }
    GeneralAI::SetUpUI();
}

engine::Sequence TankBossAI::DoIntroStuffAsync() {
    doingIntro = true;
    SetAnimTrigger("BossIntro Play");
    TriggerUIIntro();
    EnemyWorld::PlaySound2D(introSound, 1.0f);
    co_await engine::Wait::Seconds(kIntroDuration);
    FinishUIIntro();
    doingIntro = false;
}

// ---- Phases.

int TankBossAI::BossStateFor(int h, int startingHealth) {
    const float H = static_cast<float>(startingHealth);
    const float v = static_cast<float>(h);
    // Of 1000 starting health, 700 is still phase 0, 699 is phase 1, 400 is still phase 1 and 399
    // is phase 2. Only the present health counts, so regained health can bring back an earlier
    // phase.
    if (v >= 0.7f * H) return 0;
    if (v >= 0.4f * H) return 1;
    return 2;
}

float TankBossAI::TurretSpeed() const {
    // A straight line over the phases: the default speeds give 180, 360 and 540 degrees per
    // second.
    return minTurretSpeed + (maxTurretSpeed - minTurretSpeed) * BossStateParameter();
}

int TankBossAI::RegularShots() const {
    const float v = static_cast<float>(minStationaryShots) +
                    static_cast<float>(maxStationaryShots - minStationaryShots) * BossStateParameter();
    // With the default 3 and 6 the phases give 3, 4.5 and 6, rounded up to 3, 5 and 6. Taking off
    // 1e-4 first keeps a whole number with a little float error from becoming one shot more.
    return static_cast<int>(std::ceil(v - 1e-4f));
}

int TankBossAI::StrafeShots(float distance) {
    // A run of 20 units gives 4 shells and one of 21 gives 5. The minimum of one also keeps the
    // schedule's step, 1 / shots, finite.
    return std::max(1, static_cast<int>(std::ceil(distance / kStrafeUnitsPerShot - 1e-4f)));
}

float TankBossAI::DistanceScale() {
    // Full health gives 1, 62.5 percent gives 0.5, and 25 percent or less gives 0.
    return Clamp01((HealthPercentage() - 25.0f) / 75.0f);
}

void TankBossAI::UpdateBossState() {
    const int before = bossState;
    bossState = BossStateFor(health, startingHealth);
    // For a dead tank bossState is still brought up to date, but the log entry, dressing and roar
    // are left out.
    if (bossState == before || dead) return;
    BossFightLog::PhaseReached(ViewId(*this), bossState);
    // A phase change shows: the next dressing comes on and the tank roars.
    for (size_t i = 0; i < phaseDressing.size(); ++i)
        if (engine::GameObject* g = phaseDressing[i].Get()) g->SetActive(static_cast<int>(i) < bossState);
    EnemyWorld::PlaySound2D(phaseSound, 1.0f);
    EnemyWorld::DoEffect(E_EFFECT_TYPE::ROCKET_IMPACT_WORLD, transform().position() + kUp * 1.5f, engine::Rotation::Identity(), 0);
}

bool TankBossAI::BossStateDidChange() {
    // Reading the change uses it up: the first call after a change returns true and the next
    // returns false. Two changes between calls are reported as one.
    if (bossState == prevBossState) return false;
    prevBossState = bossState;
    return true;
}

void TankBossAI::Damage(const engine::NetPlayer& damager, int damage, bool crit) {
    // The base must take the health off first, or the phase would be worked out from the health
    // before this hit.
    GeneralAI::Damage(damager, damage, crit);
    UpdateBossState();
}

// ---- Every frame.

void TankBossAI::Animate(engine::Vec3 v, float /*angularVelocity*/) {
    engine::GameObject* top = turret.Get();
    // Kept in world space before the hull turns; it is both what the turret is put back to and
    // where this frame's aiming starts from.
    if (top) turretRotBefore = top->transform().rotation();
    const engine::Vec3 flat = Flat(v);
    // A tank that is standing has no heading to turn to, so its hull stays as it is.
    if (glm::length(flat) > 1e-4f) {
        const engine::Quat heading = engine::Rotation::LookRotation(flat);
        const engine::Quat back = Turn(180) * heading;
        const engine::Quat now = transform().rotation();
        const engine::Quat goal =
            engine::Rotation::Angle(now, heading) <= engine::Rotation::Angle(now, back) ? heading : back;
        // Each frame covers 2 * deltaTime of the angle still left, about a thirtieth at 60 frames
        // per second, so the turn is quick at first and slows as it nears the goal.
        transform().SetRotation(engine::Rotation::Slerp(now, goal, 2.0f * engine::Time::deltaTime()));
    }
    if (top) top->transform().SetRotation(turretRotBefore); // the hull's turn does not carry the turret
    GeneralAIController* controller = aiController();
    SinglePlayerNetworkedPlayer* player = controller ? EnemyWorld::ResolvePlayer(controller->target) : nullptr;
    // While overrideMovement is set the running attack turns the turret, and aiming here would
    // undo its work.
    if (overrideMovement || !player || !top) return;
    const engine::Vec3 from = muzzle ? muzzle->transform().position() : top->transform().position();
    // The lead is the shell's flight time to where the player is now: 30 units at speed 15 gives 2
    // seconds. Only the basic volley asks for it; otherwise the turret aims at the player's
    // present position.
    const float t = projectPlayerPosition && projectileSpeed > 0
                        ? glm::distance(from, player->transform().position()) / projectileSpeed
                        : 0.0f;
    const engine::Vec3 aim = t > 0 ? player->ProjectedPosition(t) : player->transform().position();
    // Flattened, so the turret turns about the vertical only and does not tip toward a higher or
    // lower player.
    vecToTarget = Flat(aim - transform().position());
    if (glm::length(vecToTarget) < 1e-4f) return;
    // The turret turns at TurretSpeed degrees per second toward its aim.
    top->transform().SetRotation(engine::Rotation::RotateTowards(
        turretRotBefore, engine::Rotation::LookRotation(vecToTarget), TurretSpeed() * engine::Time::deltaTime()));
}

// ---- Shots.

void TankBossAI::Shoot() {
    engine::GameObject* m = muzzle.Get();
    // Without a muzzle the shell starts one unit above the tank's position and flies along the
    // hull's heading.
    const engine::Vec3 at = m ? m->transform().position() : transform().position() + kUp;
    const engine::Quat orientation = m ? m->transform().rotation() : transform().rotation();
    engine::NetworkView* view = GetNetworkView();
    // A tank without a network id calls SyncedAttack directly, so it can still fire where no
    // remote call could be addressed to it.
    if (view && view->viewId() != 0)
        view->RPC("SyncedAttack", engine::RpcTarget::All, at, orientation, static_cast<int32_t>(attackDamage));
    else
        SyncedAttack(at, orientation, attackDamage);
    SetAnimTrigger("Shot");
    if (engine::ParticleSystem* flash = muzzleFlash.Get()) flash->Play();
    EnemyWorld::PlaySoundAt(shotSound, at, 1.0f);
}

void TankBossAI::SyncedAttack(engine::Vec3 position, engine::Quat orientation, int32_t /*damage*/) {
    if (engine::GameObject* top = turret.Get()) {
        // The shell leaves along the muzzle's heading; the turret follows it about the vertical.
        const engine::Vec3 f = Flat(orientation * engine::Vec3(0, 0, 1));
        // A shot pointing straight up or down has no heading about the vertical, so the turret
        // then stays where it is.
        if (glm::length(f) > 1e-4f) top->transform().SetRotation(engine::Rotation::LookRotation(f));
    }
    // Counted before the shell is created, so a shot for which no shell could be had counts too.
    ++shotsFired;
    engine::GameObject* shot = EnemyWorld::CreatePooled(attackPrefab, position, orientation);
    if (!shot) return;
    IProjectile* projectile = shot->GetComponent<IProjectile>();
    if (!projectile) return;
    // The shell is given its owner and damage before Cast sends it off.
    projectile->Init(this, attackDamage);
    projectile->Cast(IsMine(), true, raycastHitsArray, raycastHitsSorted, nullptr);
}

// ---- Helpers.

void TankBossAI::ToIdle() {
    // The attack's name is cleared even for a dead tank, but a dead tank's controller is left in
    // the state it is in.
    currentAttack.clear();
    if (dead) return;
    if (TankBossAIController* c = tankController()) c->SetState(&c->idleState);
}

void TankBossAI::EndMove(engine::Vec3 at) {
    overrideMovement = false;
    if (engine::NavAgent* agent = navAgent()) {
        // The sequence moved the transform while the agent was off, so the agent is enabled and
        // then warped to the place the tank has reached.
        agent->SetEnabled(true);
        agent->Warp(at);
    }
}

void TankBossAI::SetDash(bool on) {
    for (auto& p : dashParticles)
        if (engine::ParticleSystem* ps = p.Get()) {
            if (on)
                ps->Play();
            else
                ps->Stop();
        }
    for (auto& t : dashTrails)
        if (engine::TrailRenderer* trail = t.Get()) trail->emitting = on;
}

void TankBossAI::ShowWarning(engine::Vec3 from, engine::Vec3 to) {
    engine::GameObject* line = warningLine.Get();
    if (!line) return;
    const engine::Vec3 d = Flat(to - from);
    const float len = glm::length(d);
    // Points this close give no direction to lay the line along, so it is not shown.
    if (len < 1e-3f) return;
    line->SetActive(true);
    // Raised slightly above the starting height so that the line does not flicker against the
    // ground.
    line->transform().SetPosition(Flat(from) + engine::Vec3(0, from.y + 0.06f, 0));
    line->transform().SetRotation(engine::Rotation::LookRotation(d));
    const engine::Vec3 scale = line->transform().localScale();
    // The length goes into the z scale alone, which suits a model one unit long; the line's width
    // and height stay as set up.
    line->transform().SetLocalScale({scale.x, scale.y, len});
}

void TankBossAI::HideWarning() {
    if (engine::GameObject* line = warningLine.Get()) line->SetActive(false);
}

// ---- Basic volley: aimed ahead of the player, RegularShots over the last 2.4 s of 3.

void TankBossAI::DoBasicAttack(SinglePlayerNetworkedPlayer* target) {
    // Going to idle lets the controller choose again; DoMinionSpawn relies on this when it passes
    // on a null target.
    if (!target) {
        ToIdle();
        return;
    }
    currentAttack = "basic";
    BossFightLog::AttackBegan(ViewId(*this), kBasic);
    // The sequence lives over many frames, so it takes a handle it can resolve anew each time, not
    // a pointer to a player who may be gone.
    StartSequence(BasicAttack(EnemyWorld::PlayerHandle(target)));
}

engine::Sequence TankBossAI::BasicAttack(engine::Handle<SinglePlayerNetworkedPlayer> target) {
    // Makes Animate aim ahead of the player. This attack leaves overrideMovement alone, so Animate
    // keeps turning the turret between shots.
    projectPlayerPosition = true;
    const double begin = engine::Time::time();
    ShotSchedule schedule;
    schedule.step = 1.0f / static_cast<float>(std::max(1, RegularShots()));
    while (engine::Time::time() <= begin + kBasicDuration) {
        if (dead || !At(target)) co_return; // a lost target ends the volley where it is
        // u stays 0 for the first fifth, 0.6 seconds in which the turret can come round, and then
        // runs to 1. Three shots have marks near 0, 1/3 and 2/3, so they leave at about 0.6, 1.4
        // and 2.2 seconds.
        const float u = Clamp01((Fraction(begin, kBasicDuration) - 0.2f) / 0.8f);
        if (schedule.Tick(u)) Shoot();
        co_await engine::Wait::NextFrame();
    }
    projectPlayerPosition = false;
    ToIdle();
}

// ---- Circle: one and a quarter turns of the turret, 24 evenly spaced shells.

void TankBossAI::DoCircleAttack() {
    currentAttack = "circle";
    BossFightLog::AttackBegan(ViewId(*this), kCircle);
    StartSequence(CircleAttack());
}

engine::Sequence TankBossAI::CircleAttack() {
    overrideMovement = true;
    if (engine::NavAgent* agent = navAgent()) agent->SetEnabled(false);
    engine::GameObject* top = turret.Get();
    // The spin is always worked out from this first rotation, so no error builds up from frame to
    // frame.
    const engine::Quat start = top ? top->transform().rotation() : transform().rotation();
    const double begin = engine::Time::time();
    ShotSchedule schedule;
    schedule.step = 1.0f / kCircleShots;
    while (engine::Time::time() <= begin + kCircleDuration) {
        if (dead) co_return;
        const float u = Fraction(begin, kCircleDuration);
        // Turned before the shot, so that a shell leaves along this frame's heading; 450 degrees
        // over 24 shells puts them 18.75 degrees apart. The turret is looked up again because it
        // may have gone while the sequence waited.
        if ((top = turret.Get())) top->transform().SetRotation(Turn(u * 450.0f) * start);
        if (schedule.Tick(u)) Shoot();
        co_await engine::Wait::NextFrame();
    }
    // The tank rests here with overrideMovement still set, so the turret does not go back to
    // aiming until the second is over. It can die meanwhile, hence the test that follows.
    co_await engine::Wait::Seconds(1.0f);
    if (dead) co_return;
    EndMove(transform().position());
    ToIdle();
}

// ---- Strafe: a run across the player's front, firing from the flank.

std::optional<engine::Vec3> TankBossAI::StrafeDestination(SinglePlayerNetworkedPlayer* target) {
    engine::Transform* at = EnemyWorld::PlayerTransform(target);
    if (!at || IsOccluded(at)) return std::nullopt;
    const engine::Vec3 position = transform().position();
    const engine::Vec3 v = Flat(at->position() - position);
    const float a = engine::Random::Shared().Range(10.0f, 80.0f);
    // The same angle is tried to both sides, reaching for ten times the distance to the player;
    // NavRaycast gives the point where the walkable line ends, and the longer side wins.
    const engine::Vec3 c1 = EnemyWorld::NavRaycast(position, position + (Turn(a) * v) * 10.0f, navGroup);
    const engine::Vec3 c2 = EnemyWorld::NavRaycast(position, position + (Turn(-a) * v) * 10.0f, navGroup);
    engine::Vec3 dest = glm::distance(c1, position) > glm::distance(c2, position) ? c1 : c2;
    const float d = glm::distance(dest, position);
    if (d <= 2.0f) return std::nullopt;
    // The run is at most twice the distance to the player: with the player 12 units off, a clear
    // line of 50 is cut to 24.
    const float cap = 2.0f * glm::length(v);
    if (d > cap) dest = position + (dest - position) / d * cap;
    return dest;
}

void TankBossAI::DoStrafeAttack(SinglePlayerNetworkedPlayer* target) {
    const std::optional<engine::Vec3> dest = StrafeDestination(target);
    if (!dest) {
        ToIdle();
        return;
    }
    currentAttack = "strafe";
    BossFightLog::AttackBegan(ViewId(*this), kStrafe);
    StartSequence(StrafeRun(*dest, EnemyWorld::PlayerHandle(target)));
}

engine::Sequence TankBossAI::StrafeRun(engine::Vec3 destination, engine::Handle<SinglePlayerNetworkedPlayer> target) {
    overrideMovement = true;
    if (engine::NavAgent* agent = navAgent()) agent->SetEnabled(false);
    const engine::Vec3 start = transform().position();
    const engine::Vec3 line = Flat(destination - start);
    engine::Quat hullGoal = engine::Rotation::LookRotation(line);
    const engine::Quat hullStart = transform().rotation();
    // The tank may run tail first, so the goal is turned round when that way is nearer to how the
    // hull stands now.
    if (engine::Rotation::Angle(hullStart, Turn(180) * hullGoal) < engine::Rotation::Angle(hullStart, hullGoal))
        hullGoal = Turn(180) * hullGoal;
    // The turret is to point square to the run, toward the side the player is on: a negative angle
    // from the line to the player gives -90. With the target gone it falls back to 90.
    float side = 90;
    if (engine::Transform* at = At(target))
        side = Util::AngleSigned(line, Flat(at->position() - start), kUp) < 0 ? -90.0f : 90.0f;
    const engine::Quat turretGoal = Turn(side) * engine::Rotation::LookRotation(line);
    engine::GameObject* top = turret.Get();
    const engine::Quat turretStart = top ? top->transform().rotation() : hullStart;
    ShowWarning(start, destination);

    double begin = engine::Time::time();
    while (engine::Time::time() <= begin + kStrafeWindUp) {
        if (dead) co_return;
        const float w = Fraction(begin, kStrafeWindUp);
        transform().SetRotation(engine::Rotation::Slerp(hullStart, hullGoal, w));
        // Set after the hull, whose turn would otherwise carry the turret along with it.
        if ((top = turret.Get())) top->transform().SetRotation(engine::Rotation::Slerp(turretStart, turretGoal, w));
        co_await engine::Wait::NextFrame();
    }
    HideWarning();
    const float distance = glm::length(line);
    // At the default speed of 20, a run of 30 units lasts 1.5 seconds and has 6 shells.
    const float duration = strafeSpeed > 0 ? distance / strafeSpeed : 0.0f;
    ShotSchedule schedule;
    schedule.step = 1.0f / static_cast<float>(StrafeShots(distance));
    begin = engine::Time::time();
    while (true) {
        // Arrival is tested before dead, so a tank that dies on its last step still gets its agent
        // back; ToIdle then leaves the controller alone.
        if (glm::distance(transform().position(), destination) < 1e-3f) {
            EndMove(destination);
            ToIdle();
            co_return;
        }
        if (dead) co_return;
        const float f = Fraction(begin, duration);
        // Shells are fired in the middle half of the run's time, from 0.375 to 1.125 seconds of a
        // 1.5 second run. By the easing the tank then goes from about 16 to 84 percent of the way,
        // its fastest stretch.
        if (schedule.Tick(Clamp01((f - 0.25f) / 0.5f))) Shoot();
        transform().SetPosition(start + (destination - start) * Ease(f));
        co_await engine::Wait::NextFrame();
    }
}

// ---- Ram: a shuddering wind-up, then a dash at the player along the navigable line.

void TankBossAI::DoRamAttack(SinglePlayerNetworkedPlayer* target) {
    engine::Transform* at = EnemyWorld::PlayerTransform(target);
    if (!at || IsOccluded(at)) {
        ToIdle();
        return;
    }
    const engine::Vec3 position = transform().position();
    const engine::Vec3 dir = FlatUnit(at->position() - position);
    const engine::Vec3 reach = EnemyWorld::NavRaycast(position, position + dir * kRamReach, navGroup);
    // dir has length 1, or 0 when the player stands right on the tank; the first test catches the
    // 0, which LookRotation below could not use.
    if (glm::length(dir) < 0.5f || glm::distance(reach, position) < kRamMinReach) {
        ToIdle();
        return;
    }
    const engine::Quat heading = engine::Rotation::LookRotation(dir);
    const engine::Quat back = Turn(180) * heading;
    const engine::Quat now = transform().rotation();
    const bool forwards = engine::Rotation::Angle(now, heading) <= engine::Rotation::Angle(now, back);
    currentAttack = "ram";
    BossFightLog::AttackBegan(ViewId(*this), kRam);
    // The hull goes nose or tail first, whichever needs less turning, while the turret is to look
    // away from the dash. RamAttack finds the dash direction by turning that turret goal half
    // round again.
    StartSequence(RamAttack(forwards ? heading : back, back));
}

engine::Sequence TankBossAI::RamAttack(engine::Quat hullGoal, engine::Quat turretGoal) {
    overrideMovement = true;
    if (engine::NavAgent* agent = navAgent()) agent->SetEnabled(false);
    const engine::Quat hullStart = transform().rotation();
    engine::GameObject* top = turret.Get();
    const engine::Quat turretStart = top ? top->transform().rotation() : hullStart;
    const engine::Vec3 home = transform().position();
    EnemyWorld::PlaySound2D(chargeAttackSound, 1.5f);
    const engine::Vec3 dashDir = Turn(180) * turretGoal * engine::Vec3(0, 0, 1);
    // The end is fixed before the wind-up and not changed later, so a player who moves off the
    // shown line avoids the ram.
    const engine::Vec3 end = EnemyWorld::NavRaycast(home, home + dashDir * kRamReach, navGroup);
    ShowWarning(home, end);
    const double begin = engine::Time::time();
    while (engine::Time::time() <= begin + ramWarnTime) {
        if (dead) co_return;
        const float w = Fraction(begin, ramWarnTime);
        transform().SetRotation(engine::Rotation::Slerp(hullStart, hullGoal, w));
        if ((top = turret.Get())) top->transform().SetRotation(engine::Rotation::Slerp(turretStart, turretGoal, w));
        // The shudder starts halfway through the wind-up. The sine is shifted to lie between 0 and
        // 1, so the tank rises by 0 to 0.4 * l and does not sink below home: at l = 0.5 by at most
        // 0.2. The sine's argument grows faster than l, which makes the shaking quicken.
        const float l = Clamp01((w - 0.5f) / 0.5f);
        const float lift = 0.4f * l * (std::sin(l * (20.0f + 30.0f * l)) + 1.0f) / 2.0f;
        transform().SetPosition(home + kUp * lift);
        co_await engine::Wait::NextFrame();
    }
    HideWarning();
    // The last lift is taken off before the dash, which measures its progress from the tank's
    // position.
    transform().SetPosition(home);
    SetDash(true);
    // The minimum keeps the division by total finite when the tank is already at the end.
    const float total = std::max(1e-3f, glm::distance(end, home));
    bool trailsOn = true;
    while (true) {
        const engine::Vec3 position = transform().position();
        const float remaining = glm::distance(position, end);
        if (remaining < 1e-3f) {
            SetDash(false);
            EndMove(position);
            ToIdle();
            co_return;
        }
        if (dead) {
            SetDash(false);
            co_return;
        }
        const float c = Clamp01(ramCurve.Evaluate(1.0f - remaining / total));
        // Progress is measured by distance, not time, so a curve value of 0 at the start would
        // hold the tank there for good; the 0.1 gets it moving. With ramSpeed 50, a curve value of
        // 0.5 gives 25.05 units per second.
        const float speed = 0.1f + (ramSpeed - 0.1f) * c;
        // Cut to what remains, so a long frame cannot carry the tank past its end and the arrival
        // test holds on the next frame.
        const float step = std::min(remaining, speed * engine::Time::deltaTime());
        transform().SetPosition(position + (end - position) / remaining * step);
        // The effects go off one unit before the end; trailsOn makes that happen once rather than
        // on every remaining frame.
        if (trailsOn && remaining - step < 1.0f) {
            SetDash(false);
            trailsOn = false;
        }
        co_await engine::Wait::NextFrame();
    }
}

void TankBossAI::OnColliderEnterTrigger(engine::Collider* other) {
    IEnemy* enemy = EnemyWorld::EnemyForCollider(other);
    // The tank is an enemy too, so its own colliders have to be ruled out, and a dead enemy is not
    // hurt again.
    if (!enemy || enemy == static_cast<IEnemy*>(this) || enemy->IsDead()) return;
    SinglePlayerNetworkedPlayer* player = EnemyWorld::LocalPlayer();
    const engine::NetPlayer credit = player ? player->Owner() : engine::NetPlayer{1, "local", ""};
    enemy->Damage(credit, kCrushDamage, false);
}

// ---- Minions: up to four wasps dropped in round the player.

void TankBossAI::RefreshMinionList() {
    // A minion asleep again in the pool is gone from the fight.
    std::erase_if(minions, [](const engine::Handle<engine::GameObject>& m) {
        engine::GameObject* o = m.Get();
        if (o && o->activeSelf()) return false;
        // The id is read from the body, so a minion whose object has gone leaves the list without
        // a log entry.
        if (GeneralAI* body = o ? o->GetComponent<GeneralAI>() : nullptr) BossFightLog::MinionLeft(ViewId(*body));
        return true;
    });
}

void TankBossAI::DoMinionSpawn(SinglePlayerNetworkedPlayer* target) {
    // Refreshed before counting, so that fallen minions free their places for this call.
    RefreshMinionList();
    if (!target || static_cast<int>(minions.size()) >= maxMinions) {
        DoBasicAttack(target);
        return;
    }
    currentAttack = "minions";
    BossFightLog::AttackBegan(ViewId(*this), kMinions);
    StartSequence(MinionCall(EnemyWorld::PlayerHandle(target)));
}

engine::Sequence TankBossAI::MinionCall(engine::Handle<SinglePlayerNetworkedPlayer> target) {
    // overrideMovement is not set here, so Animate goes on aiming the turret during the call.
    if (engine::ParticleSystem* beacon = summonBeacon.Get()) beacon->Play();
    EnemyWorld::PlaySound2D(summonMinionSound, 1.0f);
    co_await engine::Wait::Seconds(2.0f);
    // Calls alternate between two rings, so the wasps of one call come down between the places
    // used by the call before.
    const float ring = minionSpawnDir ? 45.0f : 0.0f;
    minionSpawnDir = !minionSpawnDir;
    // Opposite sides come first, so a call cut short after two wasps still has the player between
    // them. With ring 45 the directions are 45, 225, 135 and 315, each up to 10 degrees off.
    static constexpr float kTurns[] = {0, 180, 90, 270};
    for (float turn : kTurns) {
        RefreshMinionList();
        if (static_cast<int>(minions.size()) >= maxMinions || dead) break;
        co_await engine::Wait::Seconds(0.1f);
        // Looked up after the wait, so each wasp is placed round where the player is by then.
        engine::Transform* at = At(target);
        if (!at || dead) break;
        const engine::Vec3 dir =
            Turn(ring + turn + engine::Random::Shared().Range(-10.0f, 10.0f)) * engine::Vec3(0, 0, 1);
        const engine::Vec3 from = at->position();
        const engine::Vec3 point = EnemyWorld::NavRaycast(
            from, from + dir * engine::Random::Shared().Range(5.0f, 7.0f), E_NAV_GROUP::MEDIUM);
        // The point is meant to be 5 to 7 units out, but the mesh may end sooner; at 3 units or
        // less this wasp is skipped rather than dropped onto the player. It faces inward, toward
        // the player.
        if (glm::distance(Flat(point), Flat(from)) > 3.0f)
            TrySpawnMinion(point, engine::Rotation::LookRotation(-dir));
    }
    co_await engine::Wait::Seconds(0.5f);
    // The loop leaves by break and not by co_return, so the beacon is stopped even if the tank has
    // died or the target is lost.
    if (engine::ParticleSystem* beacon = summonBeacon.Get()) beacon->Stop();
    if (!dead) ToIdle();
}

bool TankBossAI::TrySpawnMinion(engine::Vec3 position, engine::Quat rotation) {
    RefreshMinionList();
    // Tested here as well as in the callers, so no route can take the list past maxMinions.
    if (static_cast<int>(minions.size()) >= maxMinions) return false;
    IEnemy* enemy = minionPool.Take(position, rotation);
    if (!enemy) return false;
    // Listed only once the pool has really given a wasp, so a failed take uses up no place.
    minions.emplace_back(enemy->GetGameObject());
    if (engine::NetworkView* view = enemy->GetNetworkView())
        BossFightLog::MinionCalled(ViewId(*this), view->viewId(), kMinions);
    if (auto* wasp = dynamic_cast<WaspAI*>(enemy)) wasp->TriggerMinionSpawn();
    return true;
}
