/*
 * Moves the wasp body: wandering hops, a warned charge at a player, and a minion's flight in.
 * SetNextTarget chooses targetPosition, which the warning strip, AtTarget and AIMovement all read,
 * so it has to run before WarnAttack and Attack. AIMovement then eases the wasp there while
 * moveToTarget is set and turns it while pointToTarget is set. MinionSpawn takes over the position
 * itself, with both flags and both trigger volumes off, and reports to the controller when done.
 */
#include "enemies/WaspAI.h"

#include <algorithm>
#include <cmath>

#include "core/GameObject.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "enemies/EnemyWorld.h"
#include "enemies/WaspAIController.h"
#include "math/Random.h"
#include "math/Rotation.h"
#include "services/Util.h"

namespace {
const engine::Vec3 kUp(0, 1, 0);

engine::Vec3 Flat(engine::Vec3 v) {
    return {v.x, 0, v.z};
}

engine::Vec3 Turn(engine::Vec3 v, float degrees) {
    return glm::angleAxis(glm::radians(degrees), kUp) * v;
}
} // namespace

void WaspAI::OnStart() {
    GeneralAI::OnStart();
    targetPosition = transform().position();
    const int k = engine::Random::Shared().Range(0, 4);
    // The 45 degree offset makes the first direction a diagonal of the facing, such as 135 degrees
    // for k = 1. The tiny z keeps normalize from dividing by zero when the wasp faces straight up
    // or down.
    nextWanderDirection = glm::normalize(Turn(Flat(transform().forward()) + engine::Vec3(0, 0, 1e-6f),
                                              static_cast<float>(k) * 90.0f + 45.0f));
    // A minion already on its way in keeps both volumes off until it has arrived.
    if (!flyingIn) SetTriggers(false);
    SetTrails(false);
    ShowWarning(false);
}

void WaspAI::ShowWarning(bool shown) {
    warning = shown;
    if (engine::GameObject* v = warnVisual.Get()) v->SetActive(shown);
    engine::GameObject* line = chargeLine.Get();
    if (!line) return;
    line->SetActive(shown);
    if (!shown) return;
    const engine::Vec3 from = transform().position();
    const engine::Vec3 along = Flat(targetPosition - from);
    const float length = glm::length(along);
    // Too short a line has no direction to lay the strip along, so it is hidden.
    if (length < 1e-3f) {
        line->SetActive(false);
        return;
    }
    engine::Transform& t = line->transform();
    // The strip is centred on the line and its z scale is the line's length: a target 6 units
    // ahead puts it 3 units out with z scale 6. The small lift keeps it just above the wasp's own
    // height.
    t.SetPosition(from + along * 0.5f + kUp * 0.05f);
    t.SetRotation(engine::Rotation::LookRotation(along));
    const engine::Vec3 scale = t.localScale();
    t.SetLocalScale({scale.x, scale.y, length});
}

// Swaps the two volumes, so one is on whenever the other is off; turning both off has to be done
// directly, as MinionSpawn does.
void WaspAI::SetTriggers(bool charging) {
    if (engine::Collider* c = damageTrigger.Get()) c->SetEnabled(charging);
    if (engine::Collider* c = contactTrigger.Get()) c->SetEnabled(!charging);
}

void WaspAI::SetTrails(bool emitting) {
    for (const auto& h : attackTrails)
        if (engine::TrailRenderer* trail = h.Get()) trail->emitting = emitting;
}

// Picks a wander hop when there is no player, or a charge line when there is one. A result closer
// than 1 unit is retried as a wander hop while tries remain, and such a retry returns false even
// if a player was passed in.
bool WaspAI::SetNextTarget(SinglePlayerNetworkedPlayer* targetPlayer, int tries) {
    const engine::Vec3 position = transform().position();
    engine::Transform* player = EnemyWorld::PlayerTransform(targetPlayer);
    if (!player) {
        const engine::Vec3 p = EnemyWorld::NavRaycast(position, position + nextWanderDirection * kHopLength, navGroup);
        const float reach = glm::distance(position, p);
        // Stops 1 to 2 units short of where the ray ended: a reach of 8 becomes a hop of 6 to 7.
        // Above 3 units the shortened hop is still longer than 1, so it is not taken for an
        // arrival.
        if (reach > 3.0f)
            targetPosition = position + (p - position) / reach * (reach - engine::Random::Shared().Range(1.0f, 2.0f));
        else
            targetPosition = p;
        const int c = Util::WeightedChoice(weights, choices);
        // Turned after the hop is chosen, so it affects the next hop or retry.
        nextWanderDirection = Turn(nextWanderDirection, static_cast<float>(c) * 90.0f);
    } else {
        vecToTarget = Flat(player->position() - position);
        const float distance = glm::length(vecToTarget);
        const engine::Vec3 direction = distance > 1e-5f ? vecToTarget / distance : Flat(transform().forward());
        // The line runs for kChargeLength whatever the distance, so a charge can carry on past the
        // player.
        targetPosition = EnemyWorld::NavRaycast(position, position + direction * kChargeLength, navGroup);
        // Something stands between the wasp and the player: no charge along this line.
        if (glm::distance(position, targetPosition) < 0.9f * distance) targetPosition = position;
    }
    if (tries > 0 && glm::distance(position, targetPosition) < 1.0f) return SetNextTarget(nullptr, tries - 1);
    return player != nullptr;
}

bool WaspAI::AtTarget() {
    // The easing in AIMovement slows as it nears the target, so arrival needs a tolerance.
    return glm::distance(transform().position(), targetPosition) < 1.0f;
}

void WaspAI::Idle() {
    if (dead) return;
    SetAnimBool("Fly Forward", false);
    SetAnimBool("Defend", false);
    SetTriggers(false);
    SetTrails(false);
    ShowWarning(false);
}

void WaspAI::WarnAttack() {
    SetAnimBool("Fly Forward", false);
    SetAnimBool("Defend", true);
    ShowWarning(true);
    EnemyWorld::PlaySoundAt(warnSound, transform().position(), 0.8f);
}

void WaspAI::Attack() {
    EnemyWorld::PlaySoundAt(attackSound, transform().position(), 1.0f);
    SetAnimTrigger("Attack 01");
    SetAnimBool("Defend", false);
    ShowWarning(false);
    // From here AIMovement carries the wasp along the line, with the damage volume on in place of
    // the contact one.
    moveToTarget = true;
    SetTriggers(true);
    SetTrails(true);
}

void WaspAI::TriggerMinionSpawn() {
    // Goes through the controller instead of starting the flight directly; with a controller of
    // another type nothing happens.
    if (auto* controller = dynamic_cast<WaspAIController*>(aiController())) controller->DoMinionSpawn();
}

void WaspAI::DoMinionSpawn() {
    StartSequence(MinionSpawn());
}

engine::Sequence WaspAI::MinionSpawn() {
    flyingIn = true;
    moveToTarget = false;
    pointToTarget = false;
    if (engine::Collider* c = damageTrigger.Get()) c->SetEnabled(false);
    if (engine::Collider* c = contactTrigger.Get()) c->SetEnabled(false);
    // The spawn position is the end of the flight, which starts kMinionBack behind it and
    // kMinionHeight above.
    const engine::Vec3 end = transform().position();
    const engine::Vec3 start = end - Flat(transform().forward()) * kMinionBack;
    transform().SetPosition(start + kUp * kMinionHeight);
    const double begin = engine::Time::time();
    while (true) {
        if (dead) co_return;
        const float u = std::clamp(static_cast<float>((engine::Time::time() - begin) / kMinionFlight), 0.0f, 1.0f);
        // Smooth start and stop: u = 0.25 gives 0.156 and u = 0.5 gives 0.5. Without curve keys
        // the height falls by the same easing, from 1 to 0.
        const float eased = u * u * (3.0f - 2.0f * u);
        const float height = minionSpawnHeightCurve.Keys().empty() ? 1.0f - eased : minionSpawnHeightCurve.Evaluate(u);
        transform().SetPosition(start + (end - start) * eased + kUp * kMinionHeight * height);
        if (u >= 1.0f) break;
        co_await engine::Wait::NextFrame();
    }
    co_await engine::Wait::Seconds(kMinionPause);
    if (dead) co_return;
    flyingIn = false;
    // Puts the wasp exactly on its spot even if the height curve does not end at zero, and makes
    // that spot the target so that no earlier one draws it away.
    transform().SetPosition(end);
    targetPosition = end;
    SetTriggers(false);
    if (auto* controller = dynamic_cast<WaspAIController*>(aiController())) controller->OnFinishedMinionSpawn();
}

void WaspAI::AIMovement() {
    const float dt = engine::Time::deltaTime();
    const engine::Vec3 position = transform().position();
    // A frame of 0.05 s covers a fifth of the remaining way; the cap at 1 prevents overshooting on
    // long frames.
    if (moveToTarget && position != targetPosition)
        transform().SetPosition(position + (targetPosition - position) * std::min(1.0f, 4.0f * dt));
    if (pointToTarget) {
        // Reads the position again because the step above may have changed it.
        const engine::Vec3 v = Flat(targetPosition - transform().position());
        if (glm::length(v) > 1e-5f) {
            rotToTarget = engine::Rotation::LookRotation(v);
            transform().SetRotation(engine::Rotation::Slerp(transform().rotation(), rotToTarget, 5.0f * dt));
        }
    }
    // The strip is a child: it turns with the body, so it is laid on the line again each frame.
    if (warning) ShowWarning(true);
}
