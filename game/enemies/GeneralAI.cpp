/*
 * Keeps an enemy body alive from wake-up to removal and answers its controller's questions about
 * the space around it. OnStart prepares the body, refills it and registers it; OnFrame then
 * regenerates shields, follows the navigation agent and measures the motion handed to Animate.
 * Damage decides a hit on the controlling device and sends Die to all devices when health runs
 * out. Die ends the fight on each of them and starts a delayed removal, after which a kept body
 * can go through OnStart again. The point finders draw from one shared random generator and check
 * their results against the navigation mesh.
 */
#include "enemies/GeneralAI.h"

#include <algorithm>
#include <cmath>

#include "animation/AnimationController.h"
#include "content/Template.h"
#include "content/TemplateLibrary.h"
#include "core/GameObject.h"
#include "core/Runtime.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "effects/HitFlash.h"
#include "enemies/EnemyAnimatorShim.h"
#include "enemies/EnemyProjectile.h"
#include "enemies/EnemyUI.h"
#include "enemies/EnemyWorld.h"
#include "enemies/GeneralAIController.h"
#include "math/Random.h"
#include "navigation/NavAgent.h"
#include "net/Network.h"
#include "net/NetworkView.h"
#include "net/RpcRegistry.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/Collider.h"
#include "physics/SphereCollider.h"
#include "physics/Physics.h"
#include "services/Util.h"
#include "session/AttackerKinds.h"

namespace {

const engine::Vec3 kUp(0, 1, 0);

float Now() {
    return static_cast<float>(engine::Time::time());
}

float RandomRange(float a, float b) {
    return engine::Random::Shared().Range(a, b);
}

// `v` turned about the up axis by `degrees`.
engine::Vec3 Turn(engine::Vec3 v, float degrees) {
    return glm::angleAxis(glm::radians(degrees), kUp) * v;
}

engine::Vec3 Flat(engine::Vec3 v) {
    return {v.x, 0, v.z};
}

engine::Vec3 NormalizedOrZero(engine::Vec3 v) {
    const float len = glm::length(v);
    // A vector too short to have a direction becomes zero, so a caller that scales the result gets
    // no offset instead of a division by almost nothing.
    return len > 1e-6f ? v / len : engine::Vec3(0.0f);
}

// Halves to the even neighbour.
int RoundHalfEven(float v) {
    // nearbyint follows the current rounding mode, by default to nearest even: 2.5 gives 2 and 3.5
    // gives 4.
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

void GeneralAI::RegisterRemoteCalls() {
    // The name "Die" must stay the same as the one Damage passes to the view's RPC, or the death
    // would not reach this method.
    engine::RpcRegistry::Register<GeneralAI>("Damage", &GeneralAI::Damage);
    engine::RpcRegistry::Register<GeneralAI>("Die", &GeneralAI::Die);
}

// ---- Cached lookups.

engine::NavAgent* GeneralAI::navAgent() {
    // While the handle yields nothing the lookup is repeated, so an agent added later is still
    // found.
    if (engine::NavAgent* agent = navAgent_.Get()) return agent;
    engine::NavAgent* agent = gameObject().GetComponent<engine::NavAgent>();
    navAgent_ = engine::Handle<engine::NavAgent>(agent);
    return agent;
}

const std::vector<engine::Handle<engine::Collider>>& GeneralAI::colliders() {
    // The list is taken once and its order then stays fixed. colliderWasEnabled_ is matched to it
    // by index, so refilling one without the other would mix up the saved states.
    if (!collidersCached_) {
        static std::vector<engine::Collider*> found; // shared scratch, used before returning
        found.clear();
        gameObject().GetComponentsInChildren<engine::Collider>(found, true);
        colliders_.clear();
        for (engine::Collider* c : found)
            colliders_.emplace_back(c);
        collidersCached_ = true;
    }
    return colliders_;
}

GeneralAIController* GeneralAI::aiController() {
    if (GeneralAIController* c = aiController_.Get()) return c;
    GeneralAIController* c = gameObject().GetComponent<GeneralAIController>();
    aiController_ = engine::Handle<GeneralAIController>(c);
    return c;
}

engine::NetworkView* GeneralAI::GetNetworkView() {
    return gameObject().GetComponent<engine::NetworkView>();
}

bool GeneralAI::IsMine() {
    engine::NetworkView* view = GetNetworkView();
    // A body without a view, or with view id 0, is not shared over the network and so belongs to
    // this device.
    return !view || view->viewId() == 0 || view->isMine();
}

// ---- Set-up and registration.

void GeneralAI::OnStart() {
    // The static initialiser runs on the first start of any body and not again, so the remote
    // calls are registered before a body needs them without being registered once per enemy.
    static const bool registered = (RegisterRemoteCalls(), true);
    (void)registered;

    // Prewarm comes before Revive because Revive restores the collider states that Prewarm saved.
    // Health and shields are refilled after both, since Revive leaves them alone.
    Prewarm();
    if (dead) Revive(); // a kept body woken again after its death
    health = startingHealth;
    shields = startingShields;
    if (EnemyUI* bar = enemyUI.Get()) {
        if (shields <= 0)
            bar->HideShields();
        else
            bar->SetShieldColor(EnemyWorld::TierColor(shieldTier));
    }
    engine::NavAgent* agent = navAgent();
    if (agent) {
        agent->areaMask = EnemyWorld::AreaMask(navGroup);
        // The agent computes the path but must not move the object: AIMovement copies its
        // position, and a kind can stop that through overrideMovement.
        agent->updatePosition = false;
    }
    if (auto hit = EnemyWorld::SamplePosition(transform().position(), 3.0f, navGroup, false)) {
        // Agent and transform are moved to the same mesh point. If just one moved, the next
        // AIMovement could make the body jump to the agent's place.
        if (agent) agent->Warp(*hit);
        transform().SetPosition(*hit);
    }
    // The room must be stored before Register, which looks it up through this handle.
    room = EnemyWorld::RoomHandle(EnemyWorld::CurrentRoom());
    if (engine::NetworkView* view = GetNetworkView()) AttackerKinds::Remember(view->viewId(), enemyType);
    Register();
    EnemyWorld::CountSpawn();
}

void GeneralAI::Prewarm() {
    // A second run would hang another health bar on the body and, after a death, would record the
    // colliders as switched off, so that Revive could not bring them back.
    if (preparedOnce_) return;
    preparedOnce_ = true;
    SetUpUI();
    HitFlash::Dress(gameObject(), ShadowRadius());
    HitFlash::Gather(gameObject());
    // Death switches every collider off; a revived body puts back the ones it was made with on.
    const auto& all = colliders();
    colliderWasEnabled_.clear();
    colliderWasEnabled_.reserve(all.size());
    for (const auto& c : all) {
        const engine::Collider* collider = c.Get();
        // A collider that no longer exists still gets an entry, 0, to keep the two lists in step.
        colliderWasEnabled_.push_back(collider && collider->enabled() ? 1 : 0);
    }
}

void GeneralAI::Revive() {
    if (!dead) return;
    dead = false;
    overrideMovement = false;
    doingIntro = false;
    velocity = engine::Vec3(0.0f);
    angularVelocity = 0;
    curShieldRegenRate = 0;
    // Zero lies in the past on the game clock, so a revived body carries over no waiting time for
    // shields or hurt sounds.
    nextShieldRegenTime = 0;
    nextHurtSound = 0;
    const auto& all = colliders();
    for (size_t i = 0; i < all.size() && i < colliderWasEnabled_.size(); ++i)
        if (engine::Collider* collider = all[i].Get()) collider->SetEnabled(colliderWasEnabled_[i] != 0);
    if (EnemyUI* bar = enemyUI.Get()) bar->gameObject().SetActive(true);
    // The death clip was playing: back to the controller's first state and parameter values.
    if (engine::AnimationController* anim = animator()) anim->SetDefinition(anim->definition());
}

void GeneralAI::SetUpUI() {
    if (enemyUIPrefab.empty()) return;
    const engine::Template* prefab = enemyUIPrefab.Get();
    if (!prefab) return;
    engine::TemplateLibrary* library = engine::TemplateLibrary::Current();
    // The template library makes the bar when there is one; otherwise the template is instantiated
    // directly in this object's runtime.
    engine::GameObject* bar = library ? library->Instantiate(*prefab) : prefab->Instantiate(gameObject().runtime());
    if (!bar) return;
    engine::GameObject* joint = uiJoint.Get();
    bar->SetParent(joint ? joint : &gameObject(), true);
    // Set after parenting, so that zero means the joint's own position, or the body's when there
    // is no joint.
    bar->transform().SetLocalPosition(engine::Vec3(0.0f));
    enemyUI = engine::Handle<EnemyUI>(bar->GetComponent<EnemyUI>());
}

void GeneralAI::Register() {
    if (LevelRoom* r = EnemyWorld::ResolveRoom(room)) EnemyWorld::RegisterWithRoom(r, this);
    for (const auto& c : colliders())
        if (engine::Collider* collider = c.Get()) EnemyWorld::RegisterEnemyCollider(collider, this);
}

void GeneralAI::Deregister() {
    if (LevelRoom* r = EnemyWorld::ResolveRoom(room)) EnemyWorld::DeregisterFromRoom(r, this);
    for (const auto& c : colliders())
        if (engine::Collider* collider = c.Get()) EnemyWorld::DeregisterEnemyCollider(collider);
}

// ---- Queries.

float GeneralAI::HealthPercentage() {
    // Shields hide the health value: a body with 1 shield point left reports 100 even if its
    // health is low. Without shields, 30 of 120 health gives 25.
    if (shields > 0) return 100;
    if (startingHealth <= 0) return 0;
    return std::clamp(static_cast<float>(health) / static_cast<float>(startingHealth) * 100.0f, 0.0f, 100.0f);
}

E_ENEMY_TYPE GeneralAI::GetGroupEnemyType() {
    const float draw = RandomRange(0.0f, 1.0f);
    // COUNT stands for no preference. With a probability of 0.3, a draw of 0.29 picks from the
    // list and 0.3 does not; at 0 no draw can pass. The draw is made even when the list is empty.
    if (draw >= groupingProbability || preferredGroupEnemies.empty()) return E_ENEMY_TYPE::COUNT;
    const int index = engine::Random::Shared().Range(0, static_cast<int32_t>(preferredGroupEnemies.size()));
    return preferredGroupEnemies[static_cast<size_t>(index)];
}

void GeneralAI::Attack(std::string_view id) {
    Util::LogFormat("{0} attack {1}", gameObject().name(), id);
}

// ---- Per frame.

void GeneralAI::OnFrame() {
    if (dead) return;
    ProcessShields();
    // Movement comes before the measurement below, so velocity includes this frame's step as well
    // as moves made by other code since the last frame.
    if (!overrideMovement) AIMovement();

    const float dt = engine::Time::deltaTime();
    const engine::Vec3 position = transform().position();
    const engine::Vec3 forward = transform().forward();
    // With no time passed the former velocities are kept, which avoids a division by zero. A move
    // of 0.1 units in 0.02 seconds gives a speed of 5.
    if (dt > 0) {
        velocity = (position - lastPosition) / dt;
        angularVelocity =
            glm::length(lastForward) > 0 ? Util::AngleSigned(lastForward, forward, kUp) / dt : 0.0f;
    }
    Animate(velocity, angularVelocity);
    lastPosition = position;
    lastForward = forward;

    if (EnemyUI* bar = enemyUI.Get()) {
        bar->SetHealthFill(health, startingHealth);
        if (startingShields > 0) bar->SetShieldFill(shields, startingShields);
    }
}

void GeneralAI::Animate(engine::Vec3 /*velocity*/, float /*angularVelocity*/) {}

void GeneralAI::AIMovement() {
    engine::NavAgent* agent = navAgent();
    if (agent && agent->hasPath()) transform().SetPosition(agent->nextPosition());
}

void GeneralAI::ProcessShields() {
    // The equality test works because the refill below is capped at exactly startingShields.
    if (startingShields <= 0 || shields == startingShields || Now() < nextShieldRegenTime) return;
    const float dt = engine::Time::deltaTime();
    // The rate itself grows until the next hit resets it. At 0.1 it reaches 0.1 after one second,
    // when 100 starting shields regain 10 a second; after two seconds they regain 20.
    curShieldRegenRate = std::min(5.0f, curShieldRegenRate + shieldRegenRate * dt);
    shields = std::min(startingShields, shields + curShieldRegenRate * startingShields * dt);
}

float GeneralAI::ShadowRadius() const {
    // As wide as the body's widest collider, a little more so that the disc shows around it.
    float radius = 0.0f;
    // The cast is needed because colliders() fills its cache on first use, while this query is
    // const.
    for (const auto& c : const_cast<GeneralAI*>(this)->colliders()) {
        const engine::Collider* collider = c.Get();
        if (!collider) continue;
        // Absolute values, since a mirrored object has a negative scale and would otherwise lose
        // against the starting radius of 0.
        const engine::Vec3 scale = glm::abs(collider->transform().lossyScale());
        const float s = std::max(scale.x, scale.z);
        if (const auto* sphere = dynamic_cast<const engine::SphereCollider*>(collider)) radius = std::max(radius, sphere->radius * s);
        else if (const auto* capsule = dynamic_cast<const engine::CapsuleCollider*>(collider)) radius = std::max(radius, capsule->radius * s);
        else if (const auto* box = dynamic_cast<const engine::BoxCollider*>(collider))
            radius = std::max(radius, 0.5f * std::max(box->size.x * scale.x, box->size.z * scale.z));
    }
    // A radius of 2 gives 2.5, and 0.2 gives 0.25, raised to 0.4. A body with no sphere, capsule
    // or box to measure gets 0.7.
    return radius > 0.0f ? std::clamp(radius * 1.25f, 0.4f, 4.0f) : 0.7f;
}

// ---- Damage and death.

void GeneralAI::Damage(const engine::NetPlayer& damager, int damage, bool crit) {
    // Health is tested as well as dead, because health is already 0 between the fatal hit and the
    // arrival of Die. Another hit in that gap must not send a second death.
    if (dead || !IsMine() || health < 1) return;
    HitFlash::Flash(gameObject(), crit);
    // Any accepted hit restarts the wait and the ramp, even one that the shields absorb whole.
    curShieldRegenRate = 0;
    nextShieldRegenTime = Now() + timeBeforeShieldRegen;

    if (shields > 0) {
        engine::GameObject* joint = uiJoint.Get();
        const engine::Vec3 at =
            (joint ? joint->transform().position() : transform().position()) + engine::Vec3(0, 2, 0);
        EnemyWorld::ShowNumber(at, EnemyWorld::Marker::SHIELDS_DAMAGE, damage);
        shields -= static_cast<float>(damage);
        // What the shields can't absorb goes on to health: 50 damage on 30 shields leaves -20, so
        // 20 passes through and shields return to 0. With 60 shields nothing passes.
        if (shields < 0) {
            damage = RoundHalfEven(-shields);
            shields = 0;
        } else {
            damage = 0;
        }
    }
    // Applied after the shields, which therefore take the full hit. A reduction of 0.25 turns 20
    // remaining damage into 15.
    const float reduction = DamageReduction();
    if (reduction > 0)
        damage = RoundHalfEven((1.0f - std::clamp(reduction, 0.0f, 1.0f)) * static_cast<float>(damage));

    SinglePlayerNetworkedPlayer* player = EnemyWorld::PlayerFromOwner(damager);
    int shown = damage;
    const int before = health;
    health -= damage;
    if (health <= 0) {
        health = 0;
        // The number shown for a fatal hit is the health really taken: 20 damage on 8 health shows
        // 8.
        shown = before;
        if (GeneralAIController* controller = aiController()) controller->Die();
        engine::NetworkView* view = GetNetworkView();
        // A networked body dies on all devices, this one included, through the remote call; a
        // local one is killed directly.
        if (view && view->viewId() != 0)
            view->RPC("Die", engine::RpcTarget::All, damager);
        else
            Die(damager);
        if (player) EnemyWorld::SendKilledEnemy(player, enemyType);
    } else {
        // Damage is what got past shields and reduction, so a fully absorbed hit makes no hurt
        // sound. The 0.2 second gap keeps rapid fire to about five sounds a second.
        if (damage >= 1 && Now() >= nextHurtSound) {
            EnemyWorld::PlaySoundAt(hurtSound, transform().position(), 0.7f);
            nextHurtSound = Now() + 0.2f;
        }
        // The controller hears of the hit even when damage has become 0, so a shielded enemy can
        // still react to its attacker.
        if (player)
            if (GeneralAIController* controller = aiController())
                controller->Damage(player, static_cast<float>(damage));
    }

    if (shown >= 1) {
        EnemyWorld::ShowNumber(transform().position() + engine::Vec3(0, 3, 0),
                               crit ? EnemyWorld::Marker::CRIT_DAMAGE : EnemyWorld::Marker::HEALTH_DAMAGE,
                               shown);
        if (crit) EnemyWorld::PlaySound2D(critHitSound, 1.0f);
    }
}

void GeneralAI::Die(const engine::NetPlayer& /*damager*/) {
    // Makes a repeated call harmless: kills, drops and the removal timer are handled once per
    // death.
    if (dead) return;
    PurgeNearbyProjectiles();
    dead = true;
    EnemyWorld::CountKill(enemyType);
    SetAnimTrigger("Die");
    PlayDeathSounds();
    for (const auto& c : colliders())
        if (engine::Collider* collider = c.Get()) collider->SetEnabled(false);
    Deregister();
    if (EnemyUI* bar = enemyUI.Get()) bar->gameObject().SetActive(false);

    if (!EnemyWorld::InLastRoom()) {
        // A room whose difficulties sum to nothing gives no orbs rather than a division by zero.
        const float total = EnemyWorld::TotalDifficulty(EnemyWorld::CurrentRoom());
        // The enemy's share of ten orbs, rounded up: difficulty 2 in a room of 15 gives 1.33, so 2
        // orbs. Any positive difficulty yields at least one, and a room's sum can exceed ten.
        const int orbs = total > 0 ? static_cast<int>(std::ceil(difficulty / total * 10.0f)) : 0;
        if (orbs > 0) EnemyWorld::SpawnXp(&transform(), orbs, 1);
        if (RandomRange(0.0f, 1.0f) < healthDropProbability) EnemyWorld::SpawnHealth(&transform(), 25);
    }
    StartSequence(DestroyAfter(3.0f));
}

engine::Sequence GeneralAI::DestroyAfter(float seconds) {
    co_await engine::Wait::Seconds(seconds);
    // Each device runs this wait, but just the controlling one puts the body to sleep or destroys
    // it.
    if (!IsMine()) co_return;
    if (kept) {
        // Put to sleep where it fell, for whoever keeps it to wake again (Revive on its next start).
        gameObject().SetActive(false);
        co_return;
    }
    engine::Network* network = engine::Network::Current();
    engine::NetworkView* view = GetNetworkView();
    // A networked body in a session is destroyed through the network so that the other devices
    // lose it too; otherwise a local destroy is enough.
    if (network && view && view->viewId() != 0 && network->inSession())
        network->Destroy(&gameObject());
    else
        engine::Runtime::Destroy(&gameObject());
}

void GeneralAI::PlayDeathSounds() {
    if (deathSounds.empty()) return;
    // One clip needs no draw: the shared generator's sequence stays as it was without sounds.
    const int pick = deathSounds.size() == 1
                         ? 0
                         : engine::Random::Shared().Range(0, static_cast<int32_t>(deathSounds.size()));
    EnemyWorld::PlaySoundAt(deathSounds[static_cast<size_t>(pick)], transform().position(), 1.0f);
    if (!extraDeathSoundTimes.empty())
        EnemyWorld::PlaySoundSequence(deathSounds, transform().position(), extraDeathSoundTimes);
}

void GeneralAI::PurgeNearbyProjectiles() {
    if (nearbyLayerMask == -1)
        nearbyLayerMask = static_cast<int>(engine::Physics::GetMask({"PlayerTrigger"}));
    // The array has ten places, so one death deals with at most ten colliders within 4 units.
    const int found = engine::Physics::OverlapSphere(transform().position(), 4.0f, nearbyProjectileColliders,
                                                     static_cast<engine::LayerMask>(nearbyLayerMask),
                                                     engine::QueryTriggers::Collide);
    for (int i = 0; i < found; ++i) {
        engine::Collider* c = nearbyProjectileColliders[static_cast<size_t>(i)];
        if (!c || !c->IsAlive()) continue;
        if (EnemyProjectile* projectile = c->gameObject().GetComponent<EnemyProjectile>())
            projectile->TryPurge(this);
    }
    // These are raw pointers, not handles, so they are dropped before their colliders can go away.
    nearbyProjectileColliders.fill(nullptr);
}

// ---- Contact damage and introduction.

void GeneralAI::DoContactDamage(SinglePlayerNetworkedPlayer* player, int damage) {
    if (!IsMine() || !player || !EnemyWorld::PlayerView(player)) return;
    EnemyWorld::SendHitCheck(player, damage, transform().position(), transform().forward(),
                             GetNetworkView() ? GetNetworkView()->viewId() : -1);
    EnemyWorld::SendPushBack(player, damage, transform().position());
}

void GeneralAI::DoIntroStuff() {
    StartSequence(DoIntroStuffAsync());
}

engine::Sequence GeneralAI::DoIntroStuffAsync() {
    // The flag lasts one second unless EndIntro clears it sooner. Running out does not tell the
    // controller; EndIntro does that.
    doingIntro = true;
    co_await engine::Wait::Seconds(1.0f);
    doingIntro = false;
}

void GeneralAI::EndIntro() {
    doingIntro = false;
    if (GeneralAIController* controller = aiController()) controller->OnFinishedIntro();
}

void GeneralAI::TriggerUIIntro() {
    if (EnemyUI* bar = enemyUI.Get()) bar->DoIntro();
}

void GeneralAI::FinishUIIntro() {
    if (EnemyUI* bar = enemyUI.Get()) bar->FinishIntro();
}

engine::AnimationController* GeneralAI::animator() {
    // The flag, not the handle, marks the search as done, so a model without a controller is not
    // searched again on each call. The shim is found here too, which is why the setters call
    // animator() before they read shim_.
    if (!animatorLooked_) {
        animator_ = engine::Handle<engine::AnimationController>(
            gameObject().GetComponentInChildren<engine::AnimationController>(true));
        if (!animator_)
            shim_ = engine::Handle<EnemyAnimatorShim>(
                gameObject().GetComponentInChildren<EnemyAnimatorShim>(true));
        animatorLooked_ = true;
    }
    return animator_.Get();
}

void GeneralAI::SetAnimTrigger(std::string_view name) {
    if (engine::AnimationController* anim = animator())
        anim->SetTrigger(name);
    else if (EnemyAnimatorShim* shim = shim_.Get())
        shim->SetTrigger(name);
}

void GeneralAI::SetAnimFloat(std::string_view name, float value) {
    if (engine::AnimationController* anim = animator())
        anim->SetFloat(name, value);
    else if (EnemyAnimatorShim* shim = shim_.Get())
        shim->SetFloat(name, value);
}

void GeneralAI::SetAnimBool(std::string_view name, bool value) {
    // Unlike triggers and floats, a bool is dropped when there is no animation controller.
    if (engine::AnimationController* anim = animator()) anim->SetBool(name, value);
}

// ---- Navigation and geometry.

void GeneralAI::SetNavDest(engine::Vec3 point) {
    if (engine::NavAgent* agent = navAgent()) agent->SetDestination(point);
}

void GeneralAI::ClearNav() {
    // The agent is sent to where it already stands, which ends its walk without taking the agent
    // away.
    if (engine::NavAgent* agent = navAgent()) agent->SetDestination(agent->nextPosition());
}

void GeneralAI::SetNavSpeed(float speed) {
    if (engine::NavAgent* agent = navAgent()) agent->speed = speed;
}

bool GeneralAI::IsOnNavTarget() {
    engine::NavAgent* agent = navAgent();
    // No agent or no path counts as arrived, so a controller waiting for the end of a walk does
    // not wait for one that never began.
    if (!agent || !agent->hasPath()) return true;
    return glm::distance(agent->destination(), agent->nextPosition()) < 1.0f;
}

void GeneralAI::SettleOnMesh(float radius) {
    const engine::Vec3 position = transform().position();
    // A body within half a unit of its mesh stays where it is; the wide search is for those
    // further off.
    if (EnemyWorld::SamplePosition(position, 0.5f, navGroup, false)) return;
    const auto hit = EnemyWorld::SamplePosition(position, radius, navGroup, true);
    if (!hit) return;
    if (engine::NavAgent* agent = navAgent()) agent->Warp(*hit);
    transform().SetPosition(*hit);
}

bool GeneralAI::CanNavStraightTo(engine::Transform* target) {
    if (!target) return false;
    // The ray stops where the mesh ends. Stopping within 1 unit of the target still counts as a
    // straight way, so the target need not stand exactly on the mesh.
    const engine::Vec3 stop = EnemyWorld::NavRaycast(transform().position(), target->position(), navGroup);
    return glm::distance(stop, target->position()) < 1.0f;
}

bool GeneralAI::InRange(engine::Transform* target, float range) {
    return target && glm::distance(transform().position(), target->position()) < range;
}

bool GeneralAI::IsOccluded(engine::Vec3 start, engine::Vec3 end) {
    start.y = 1;
    end.y = 1;
    const float distance = glm::distance(start, end);
    if (distance <= 0) return false;
    const engine::LayerMask mask = EnemyWorld::OccluderMask();
    engine::RaycastHit hit;
    if (engine::Physics::SphereCast(start, 0.1f, end - start, hit, distance, mask)) return true;
    // Tried when the first cast finds nothing; a hit from either end counts as blocked.
    return engine::Physics::SphereCast(end, 0.1f, start - end, hit, distance, mask);
}

bool GeneralAI::IsOccluded(engine::Vec3 start, engine::Transform* target) {
    // A missing target counts as hidden, so callers don't take it for a clear view.
    return !target || IsOccluded(start, target->position());
}

bool GeneralAI::IsOccluded(engine::Transform* target) {
    return IsOccluded(transform().position(), target);
}

void GeneralAI::SetPatrolDest(engine::Transform* patrolNode) {
    if (!patrolNode) return;
    auto hit = EnemyWorld::SamplePosition(patrolNode->position(), 2.0f, navGroup, true);
    if (!hit) return;
    // Bodies sharing a node spread out up to 3 units around it. A turn of 90 degrees and a length
    // of 2 aims 2 units along +x; the ray below shortens this where the mesh ends.
    const engine::Vec3 aim = *hit + Turn(engine::Vec3(0, 0, 1), RandomRange(0, 360)) * RandomRange(0, 3);
    SetNavDest(EnemyWorld::NavRaycast(*hit, aim, navGroup));
}

engine::Vec3 GeneralAI::GetRandomWanderPoint(float distance, int tries) {
    return GetRandomWanderPoint(distance, tries, E_NAV_GROUP::LARGE);
}

engine::Vec3 GeneralAI::GetRandomWanderPoint(float distance, int tries, E_NAV_GROUP nvGrp) {
    const engine::Vec3 position = transform().position();
    engine::Vec3 offset = Turn(transform().forward(), RandomRange(0, 360)) * distance;
    for (int i = 0; i < tries; ++i) {
        if (auto hit = EnemyWorld::SamplePosition(position + offset, 5.0f, nvGrp, true)) return *hit;
        // The turn changes the direction and keeps the length, so each try looks at the same
        // distance from the body.
        offset = Turn(offset, RandomRange(0, 360));
    }
    // Smaller groups walk more of the mesh: fall back one size at a time toward the body's own.
    if (nvGrp == E_NAV_GROUP::LARGE && navGroup != E_NAV_GROUP::LARGE)
        return GetRandomWanderPoint(distance, tries, E_NAV_GROUP::MEDIUM);
    // A SMALL body tries LARGE, MEDIUM and SMALL, then stops as its own group is reached, so 5
    // tries can mean 15 searches. A FLY body goes through all four. When nothing is found the
    // body's own position is returned.
    if (nvGrp == E_NAV_GROUP::MEDIUM && navGroup != E_NAV_GROUP::MEDIUM)
        return GetRandomWanderPoint(distance, tries, E_NAV_GROUP::SMALL);
    if (nvGrp == E_NAV_GROUP::SMALL && navGroup != E_NAV_GROUP::SMALL)
        return GetRandomWanderPoint(distance, tries, E_NAV_GROUP::FLY);
    return position;
}

engine::Vec3 GeneralAI::GetSafePoint(engine::Transform* target) {
    const engine::Vec3 position = transform().position();
    engine::Vec3 point;
    if (!target) {
        point = position + Turn(engine::Vec3(0, 0, 1), RandomRange(0, 360)) * RandomRange(8, 15);
    } else {
        const engine::Vec3 d = NormalizedOrZero(Flat(target->position() - position));
        // The point lies away from the target within a fan of 120 degrees. With the target along
        // +z, no turn and a draw of 10, it is 10 units along -z.
        point = position - Turn(d, RandomRange(-60, 60)) * RandomRange(8, 15);
    }
    if (auto hit = EnemyWorld::SamplePosition(point, 10.0f, navGroup, true)) return *hit;
    return position;
}

engine::Vec3 GeneralAI::GetScatterPoint() {
    const engine::Vec3 position = transform().position();
    const engine::Vec3 aim = position + Turn(engine::Vec3(0, 0, 1), RandomRange(0, 360)) * RandomRange(1, 6);
    // The ray's end is used directly, so a wall or mesh edge shortens the step instead of making
    // it fail.
    return EnemyWorld::NavRaycast(position, aim, navGroup);
}

bool GeneralAI::GetDistancePoint(engine::Transform* target, float distance, engine::Vec3& point) {
    if (!target) return false;
    // The direction runs from the target back to the body. With the body at the origin, the target
    // at z = 10, a distance of 6 and no turn, the candidate is z = 4. On failure `point` is left
    // unchanged.
    const engine::Vec3 v = Turn(-Flat(target->position() - transform().position()), RandomRange(-30, 30));
    const engine::Vec3 candidate = target->position() + NormalizedOrZero(v) * distance;
    auto hit = EnemyWorld::SamplePosition(candidate, 1.0f, navGroup, true);
    if (!hit) return false;
    point = *hit;
    return true;
}

bool GeneralAI::GetCoverPoint(engine::Transform* target, engine::Vec3& point, CoverPiece*& coverPiece) {
    return EnemyWorld::GetBestCoverPoint(this, target, 7.0f, point, coverPiece);
}

bool GeneralAI::GetStrafeOutPoint(engine::Transform* target, engine::Vec3& point) {
    if (!target) return false;
    const engine::Vec3 position = transform().position();
    const engine::Vec3 d = NormalizedOrZero(Flat(target->position() - position));
    engine::Vec3 sides[2] = {glm::cross(d, kUp), glm::cross(d, -kUp)};
    // The side tried first is random, so the enemy does not always step out the same way when both
    // are open.
    if (RandomRange(0, 1) < 0.5f) std::swap(sides[0], sides[1]);
    for (const engine::Vec3& s : sides) {
        const engine::Vec3 o = EnemyWorld::NavRaycast(position, position + s * 5.0f, navGroup) - position;
        const float len = glm::length(o);
        // Tests points 2, 3 and 4 units out on a clear 5-unit ray, or 2 and 3 when the mesh ends
        // at 3.5, and takes the nearest with a view of the target. A ray of 2 units or less skips
        // the loop, so the division by len never meets zero.
        for (float t = 2; len > t; t += 1) {
            const engine::Vec3 candidate = position + o / len * t;
            if (!IsOccluded(candidate, target)) {
                point = candidate;
                return true;
            }
        }
    }
    return false;
}
