/*
 * Runs the player's character from set-up to death: body and weapon, hits and shields, perks,
 * movement, aiming and animation. Create builds the object, SetUpPlayer attaches body and weapon
 * while it is hidden, and SpawnRPC places and shows it. Each frame InputMovement moves the
 * character and turns the upper body, then PosePlayer works out the legs from the distance
 * covered. Events such as firing and dying go out as remote calls when there is a network view,
 * and call the same method directly when there is none.
 */
#include "player/SinglePlayerNetworkedPlayer.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "animation/AnimationController.h"
#include "content/TemplateLibrary.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "effects/ColliderDictionaryManager.h"
#include "effects/DynamicsManager.h"
#include "effects/SoundManager.h"
#include "enemies/IEnemy.h"
#include "math/MathUtil.h"
#include "math/Random.h"
#include "math/Rotation.h"
#include "navigation/Navigation.h"
#include "net/Network.h"
#include "net/NetworkView.h"
#include "net/RpcRegistry.h"
#include "physics/Collider.h"
#include "physics/Physics.h"
#include "player/Body.h"
#include "player/FireEffect.h"
#include "player/FollowPlayer.h"
#include "player/InputManager.h"
#include "player/PlayerUI.h"
#include "player/VitalStats.h"
#include "player/Weapon.h"
#include "progression/E_HEALTH_MARKER_TYPE.h"
#include "progression/E_PERK.h"
#include "progression/HealthMarker.h"
#include "render/RenderComponent.h"
#include "render/Shader.h"
#include "player/AimRing.h"
#include "services/GameOptions.h"
#include "services/RunReport.h"
#include "services/Util.h"
#include "session/AttackerKinds.h"
#include "session/EnemyTypeNames.h"
#include "session/NavMeshHandler.h"
#include "session/SinglePlayerLevelManager.h"

using engine::MathUtil;
using engine::Quat;
using engine::Rotation;
using engine::Vec2;
using engine::Vec3;

namespace {

// Characters enter this list in OnCreate and leave it in OnDestroy.
std::vector<engine::Handle<SinglePlayerNetworkedPlayer>> g_players;
// Set in Create alone, so characters built in another way do not become the local one.
engine::Handle<SinglePlayerNetworkedPlayer> g_myPlayer;
// Views and owners to characters; keyed by view id and actor number.
std::unordered_map<int, engine::Handle<SinglePlayerNetworkedPlayer>> g_byView;
std::unordered_map<int, engine::Handle<SinglePlayerNetworkedPlayer>> g_byOwner;

constexpr Vec3 kUp(0.0f, 1.0f, 0.0f);
constexpr float kAutoFireFacing = 12.0f; // degrees between the gun and the target before auto-fire shoots
// A new character waits this far down until SpawnRPC or Transition places it.
constexpr float kSpawnHeight = -100.0f;
constexpr float kMaxCameraOffset = 3.0f;
constexpr float kPushBackSpeed = 8.0f;        // units per second
constexpr float kShieldRegenDelay = 8.0f;     // game seconds after a hit
constexpr float kMaxShieldRegenRate = 5.0f;   // fractions of maxShields per second
constexpr float kNavSampleDistance = 4.0f;    // units
constexpr float kOffMeshDistance = 3.0f;      // units: a sample further than this kills
constexpr float kLongFrame = 0.09f;           // game seconds: from here on the straight path is always checked
constexpr float kAimAssistRadius = 6.0f;      // units, also the distance of the sphere ahead
constexpr float kAimAssistInterval = 0.1f;    // game seconds between target searches
constexpr float kWallRayLength = 1.52f;       // units in front of the right arm
constexpr float kMarkerHeight = 3.0f;         // units above the character

Vec3 Horizontal(Vec3 v) { return Vec3(v.x, 0.0f, v.z); }

float Now() { return static_cast<float>(engine::Time::time()); }

} // namespace

// ---- Set-up record.

std::string SinglePlayerNetworkedPlayer::PlayerSetupInfo::ToJson() const {
    // The ordered variant writes the keys in the order they are added, so equal records give equal
    // text.
    nlohmann::ordered_json j;
    j["bodyId"] = bodyId;
    j["name"] = name;
    return j.dump();
}

bool SinglePlayerNetworkedPlayer::PlayerSetupInfo::FromJson(std::string_view json, PlayerSetupInfo& out) {
    // With exceptions switched off, broken text yields a discarded value, which the next line
    // turns into a plain false.
    const nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    PlayerSetupInfo info;
    // A missing key keeps the field's default, but a key with a value that is not text rejects the
    // whole record. The fields are collected in a local record first, so a rejected one leaves the
    // caller's untouched.
    for (auto [key, field] : {std::pair{"bodyId", &info.bodyId}, std::pair{"name", &info.name}}) {
        const auto it = j.find(key);
        if (it == j.end()) continue;
        if (!it->is_string()) return false;
        *field = it->get<std::string>();
    }
    out = std::move(info);
    return true;
}

// ---- Registration.

// A run's picks fit without growing the list at a pick.
SinglePlayerNetworkedPlayer::SinglePlayerNetworkedPlayer() { activePerks.reserve(64); }
SinglePlayerNetworkedPlayer::~SinglePlayerNetworkedPlayer() = default;

// The fields content may set on the character: tuning values, sounds and references to its parts.
// A field left out here keeps the default from its declaration.
void SinglePlayerNetworkedPlayer::Describe(engine::TypeBuilder<SinglePlayerNetworkedPlayer>& t) {
    t.Field("walkSpeed", &SinglePlayerNetworkedPlayer::walkSpeed);
    t.Field("runSpeed", &SinglePlayerNetworkedPlayer::runSpeed);
    t.Field("dmgFalloff", &SinglePlayerNetworkedPlayer::dmgFalloff);
    t.Field("dieSound", &SinglePlayerNetworkedPlayer::dieSound);
    t.Field("hurtSound", &SinglePlayerNetworkedPlayer::hurtSound);
    t.Field("aimAssistCurve", &SinglePlayerNetworkedPlayer::aimAssistCurve);
    t.Field("aimAssistAcquireAngle", &SinglePlayerNetworkedPlayer::aimAssistAcquireAngle);
    t.Field("aimAssistBreakAngle", &SinglePlayerNetworkedPlayer::aimAssistBreakAngle);
    t.Field("aimAssistCurveAngle", &SinglePlayerNetworkedPlayer::aimAssistCurveAngle);
    t.Field("aimAssistMovementCorrection", &SinglePlayerNetworkedPlayer::aimAssistMovementCorrection);
    t.Field("aimSpeed", &SinglePlayerNetworkedPlayer::aimSpeed);
    t.Field("fireEffect", &SinglePlayerNetworkedPlayer::fireEffect);
    t.Field("aimLine", &SinglePlayerNetworkedPlayer::aimLine);
    t.Field("aimVisual", &SinglePlayerNetworkedPlayer::aimVisual);
}

// The texts are the names used in the RPC calls further down, for example "Die" in TakeHit. A
// method renamed on one side only would no longer be found by its callers.
void SinglePlayerNetworkedPlayer::RegisterRemoteCalls() {
    using P = SinglePlayerNetworkedPlayer;
    engine::RpcRegistry::Register<P>("SetUpPlayer", &P::SetUpPlayer);
    engine::RpcRegistry::Register<P>("SpawnRPC", &P::SpawnRPC);
    engine::RpcRegistry::Register<P>("Transition", &P::Transition);
    engine::RpcRegistry::Register<P>("HitCheck", &P::HitCheck);
    engine::RpcRegistry::Register<P>("MeleeHitCheck", &P::MeleeHitCheck);
    engine::RpcRegistry::Register<P>("PushBack", &P::PushBack);
    engine::RpcRegistry::Register<P>("KilledEnemy", &P::KilledEnemy);
    engine::RpcRegistry::Register<P>("Die", &P::Die);
    engine::RpcRegistry::Register<P>("StartFireEffect", &P::StartFireEffect);
    engine::RpcRegistry::Register<P>("StopFireEffect", &P::StopFireEffect);
}

// ---- Shared state.

SinglePlayerNetworkedPlayer* SinglePlayerNetworkedPlayer::myPlayer() { return g_myPlayer.Get(); }

const std::vector<engine::Handle<SinglePlayerNetworkedPlayer>>& SinglePlayerNetworkedPlayer::players() {
    // Destroyed characters leave the list in OnDestroy; stale handles never stay.
    return g_players;
}

// Builds the local character and starts its set-up. The result is null when there is neither a
// session nor a template library, when the template cannot be built, or when it lacks this
// component; in the last case the half-built object is destroyed again.
SinglePlayerNetworkedPlayer* SinglePlayerNetworkedPlayer::Create() {
    const Vec3 position(0.0f, kSpawnHeight, 0.0f);
    engine::GameObject* object = nullptr;
    engine::Network* network = engine::Network::Current();
    if (network && network->inSession()) {
        object = network->Instantiate(kPrefabPath, position, Rotation::Identity());
    } else if (engine::TemplateLibrary* library = engine::TemplateLibrary::Current()) {
        // Without a session (tools, tests) the character is built straight from its template.
        object = library->Instantiate(kPrefabPath, position, Rotation::Identity());
    }
    if (!object) return nullptr;
    auto* player = object->GetComponent<SinglePlayerNetworkedPlayer>();
    if (!player) {
        engine::Log::ErrorF("{}: the template has no SinglePlayerNetworkedPlayer", kPrefabPath);
        engine::Runtime::Destroy(object);
        return nullptr;
    }
    player->hasSpawned = false;
    player->isDead = false;
    if (FireEffect* fire = player->fireEffect.Get()) fire->isAuthority = true;
    // From here on myPlayer() answers with this character, although it has no body until
    // SetUpPlayer has run.
    g_myPlayer = engine::Handle<SinglePlayerNetworkedPlayer>(player);

    PlayerSetupInfo info;
    info.bodyId = Body::SelectedBodyId();
    info.name = network ? network->playerName() : std::string();
    if (info.name.empty()) info.name = "Player";
    const std::string json = info.ToJson();
    // The false keeps the character hidden after set-up; SpawnRPC shows it once it has a place.
    if (engine::NetworkView* view = player->GetNetworkView())
        view->RPC("SetUpPlayer", engine::RpcTarget::AllBuffered, json, false);
    else
        player->SetUpPlayer(json, false);
    return player;
}

// A handle whose character is gone counts as not found, so a true result comes with a usable
// pointer. On false, `out` is null.
bool SinglePlayerNetworkedPlayer::TryGetFromOwner(const engine::NetPlayer& owner, SinglePlayerNetworkedPlayer*& out) {
    out = nullptr;
    const auto it = g_byOwner.find(owner.actorNumber);
    if (it == g_byOwner.end()) return false;
    out = it->second.Get();
    return out != nullptr;
}

SinglePlayerNetworkedPlayer* SinglePlayerNetworkedPlayer::FromView(const engine::NetworkView* view) {
    if (!view) return nullptr;
    const auto it = g_byView.find(view->viewId());
    return it == g_byView.end() ? nullptr : it->second.Get();
}

engine::NetworkView* SinglePlayerNetworkedPlayer::GetNetworkView() {
    return gameObject().GetComponent<engine::NetworkView>();
}

// A character without a network view belongs to this device.
bool SinglePlayerNetworkedPlayer::IsLocal() {
    engine::NetworkView* view = GetNetworkView();
    return !view || view->isMine();
}

// Asks the view first, then the network's local player, and finally falls back to a fixed local
// entry, so callers get an owner even without a network.
engine::NetPlayer SinglePlayerNetworkedPlayer::Owner() {
    if (engine::NetworkView* view = GetNetworkView()) {
        engine::NetPlayer owner = view->owner();
        if (owner.IsValid()) return owner;
    }
    if (engine::Network* network = engine::Network::Current()) return network->localPlayer();
    return engine::NetPlayer{engine::Network::kLocalActorNumber, "Player", {}};
}

// ---- Lifecycle.

void SinglePlayerNetworkedPlayer::OnCreate() {
    // Remote calls need a view; content does not have to add one.
    if (!GetNetworkView()) gameObject().AddComponent<engine::NetworkView>();
    g_players.emplace_back(this);
    engine::Runtime::DontDestroyOnLoad(&gameObject());
    // The callback holds a plain pointer to this character, so OnDestroy has to remove it again.
    RunReport::AddComposer(this, [this] { WriteReport(); });
    // The camera rig may not exist yet; when it does, it is told whom to follow right away.
    if (engine::GameObject* rig = gameObject().runtime().Find(FollowPlayer::kRigName))
        if (FollowPlayer* follow = rig->GetComponent<FollowPlayer>()) follow->SetPlayer(this);
}

void SinglePlayerNetworkedPlayer::OnStart() {
    // The lookup entries and the owner watch are made once, even if the start runs again. An
    // existing entry for the same view or actor is kept, because try_emplace does not replace it.
    if (!entered_) {
        entered_ = true;
        if (engine::NetworkView* view = GetNetworkView()) g_byView.try_emplace(view->viewId(), this);
        owner_ = Owner();
        g_byOwner.try_emplace(owner_.actorNumber, this);
        StartSequence(OwnerCheck());
    }
    if (engine::GameObject* line = aimLine.Get()) {
        // The aim line starts with no length and switched off.
        line->transform().SetLocalScale(Vec3(1.0f, 1.0f, 0.0f));
        line->SetActive(false);
    }
    // Without this, the first PosePlayer would take the way from the default position to here as
    // one frame's movement.
    lastPos = transform().position();
}

// Checks at intervals whether the owner is still among the session's players. Once the owner is
// missing, the character is hidden, not destroyed, and the watch ends. Time without a session does
// not count as leaving.
engine::Sequence SinglePlayerNetworkedPlayer::OwnerCheck() {
    for (;;) {
        co_await Util::WaitForSeconds(3.0f, 0.1f);
        const engine::Network* network = engine::Network::Current();
        const engine::NetSession* session = network ? network->currentSession() : nullptr;
        if (!session) continue; // offline without a session: the owner is this device
        const auto& list = session->players();
        if (std::find(list.begin(), list.end(), owner_) == list.end()) {
            Hide();
            co_return;
        }
    }
}

void SinglePlayerNetworkedPlayer::OnDestroy() {
    // Handles that have gone stale are cleared along with this character's own, here and in both
    // lookup tables below.
    std::erase_if(g_players, [this](const auto& h) { return !h || h.Get() == this; });
    for (auto it = g_byView.begin(); it != g_byView.end();)
        it = (!it->second || it->second.Get() == this) ? g_byView.erase(it) : std::next(it);
    for (auto it = g_byOwner.begin(); it != g_byOwner.end();)
        it = (!it->second || it->second.Get() == this) ? g_byOwner.erase(it) : std::next(it);
    if (g_myPlayer.Get() == this) g_myPlayer.Reset();
    DeregisterColliders();
    // The ring is an object of its own, not a child of the character, so it would stay behind in
    // the scene.
    if (AimRing* ring = aimRing_.Get()) engine::Runtime::Destroy(&ring->gameObject());
    // The last figures go into the report while the fields still exist; after that the callback is
    // removed, so that it cannot run on a destroyed character.
    WriteReport();
    RunReport::RemoveComposer(this);
}

// ---- Set-up.

void SinglePlayerNetworkedPlayer::SetUpPlayer(std::string jsonSetup, bool show) {
    // A record that cannot be read does not stop the set-up: the body id keeps its present value
    // and an empty weapon id gets the default. A readable record sets the default weapon in any
    // case, since it carries no weapon of its own.
    PlayerSetupInfo info;
    if (PlayerSetupInfo::FromJson(jsonSetup, info)) {
        bodyId = info.bodyId;
        weaponId = kDefaultWeaponId;
        if (!info.name.empty()) gameObject().SetName(info.name);
    } else {
        engine::Log::ErrorF("{}: set-up record is not valid JSON: {}", gameObject().name(), jsonSetup);
        if (weaponId.empty()) weaponId = kDefaultWeaponId;
    }

    Body* newBody = Body::CreateBody(bodyId);
    body = engine::Handle<Body>(newBody);
    if (newBody) {
        newBody->transform().SetPosition(transform().position());
        newBody->gameObject().SetParent(&gameObject(), true);
    }

    Weapon* newWeapon = Weapon::CreateWeapon(weaponId);
    weapon = engine::Handle<Weapon>(newWeapon);
    if (newWeapon) newWeapon->owner = this;
    if (newBody && !newBody->RigWeapon(newWeapon, false)) return; // the error names the body

    FireEffect* fire = fireEffect.Get();
    if (newBody) {
        // The fire effect hangs from the upper body's pivot, so it turns with the aim and not with
        // the legs.
        if (fire)
            if (engine::Transform* pivot = newBody->BodyPivot()) fire->gameObject().SetParent(&pivot->gameObject(), true);
        engine::Transform* arm = newBody->RightArmPivot();
        rightArmPivot = engine::Handle<engine::GameObject>(arm ? &arm->gameObject() : nullptr);
        newBody->RigAimUpPivot();
    }
    if (!show) Hide();
    if (fire && newWeapon) {
        // The muzzle becomes a point that shots leave from. A second weapon adds its own in
        // SetUpDualWield.
        if (engine::GameObject* muzzle = newWeapon->muzzle.Get()) fire->AddAttackOrigin(muzzle);
        fire->weapon = engine::Handle<Weapon>(newWeapon);
    }
    // The search covers the objects below this one, so it has to wait until the body is attached;
    // otherwise hits on the body would not lead back to the character.
    RegisterColliders();
    // Comes last because it reads the weapon, and a dual-wield perk needs both the body and the
    // fire effect in place.
    RefreshPerks();
}

// Maps each collider below the character to this component, so code that finds a collider can find
// its owner. The handles are kept even without a registry, and DeregisterColliders uses them to
// skip colliders that have been destroyed since.
void SinglePlayerNetworkedPlayer::RegisterColliders() {
    std::vector<engine::Collider*> colliders;
    gameObject().GetComponentsInChildren(colliders, true);
    ColliderDictionaryManager* registry = ColliderDictionaryManager::Instance();
    for (engine::Collider* c : colliders) {
        if (registry) registry->Register<SinglePlayerNetworkedPlayer>(c, this);
        registeredColliders_.emplace_back(c);
    }
}

void SinglePlayerNetworkedPlayer::DeregisterColliders() {
    if (ColliderDictionaryManager* registry = ColliderDictionaryManager::Instance())
        for (const auto& c : registeredColliders_)
            if (engine::Collider* col = c.Get()) registry->Deregister<SinglePlayerNetworkedPlayer>(col);
    registeredColliders_.clear();
}

// Switches off drawing and colliders but leaves the object active, so its frames and sequences go
// on. This affects the parts present at the call; a part attached later keeps its own state.
void SinglePlayerNetworkedPlayer::Hide() {
    std::vector<engine::RenderComponent*> renderers;
    gameObject().GetComponentsInChildren(renderers, true);
    for (engine::RenderComponent* r : renderers) r->SetEnabled(false);
    std::vector<engine::Collider*> colliders;
    gameObject().GetComponentsInChildren(colliders, true);
    for (engine::Collider* c : colliders) c->SetEnabled(false);
}

void SinglePlayerNetworkedPlayer::Show() {
    std::vector<engine::RenderComponent*> renderers;
    gameObject().GetComponentsInChildren(renderers, true);
    for (engine::RenderComponent* r : renderers) r->SetEnabled(true);
    std::vector<engine::Collider*> colliders;
    gameObject().GetComponentsInChildren(colliders, true);
    for (engine::Collider* c : colliders) c->SetEnabled(true);
}

// ---- Perks.

void SinglePlayerNetworkedPlayer::ApplyPerk(E_PERK perk) {
    Util::LogFormat("Applying perk {0} to {1}", PerkName(perk), gameObject().name());
    // The list may hold the same perk several times, one entry for each pick, and the figures are
    // worked out from the whole list.
    activePerks.push_back(perk);
    RefreshPerks();
}

// Recomputes every figure from the full perk list instead of adding the newest perk on top, so
// calling it again does not pile up bonuses. The old health and maximum have to be read before
// they are overwritten, as the new health is scaled from them.
void SinglePlayerNetworkedPlayer::RefreshPerks() {
    const int32_t oldHealth = health;
    const int32_t oldMaxHealth = maxHealth;
    const VitalStats stats = VitalStats::Compute(activePerks);
    maxHealth = stats.maxHealth;
    speedMultiplier = stats.speedMultiplier;
    maxShields = stats.maxShields;
    healthLeechAmount = stats.healthLeechAmount;
    shieldRegenRate = stats.shieldRegenRate;
    if (stats.dualWield) SetUpDualWield();
    // Single precision on purpose: 150/125*75 must come out as 90, not 90.000001 rounded up.
    const float scaled = static_cast<float>(maxHealth) / static_cast<float>(oldMaxHealth) * static_cast<float>(oldHealth);
    // Health keeps its share of the maximum, rounded up, so a character with 1 point left does not
    // drop to 0 through a pick. An old maximum of 0 makes the scaled value meaningless; it is then
    // ignored and health starts full.
    health = healthTarget = oldMaxHealth > 0 ? MathUtil::CeilToInt(scaled) : maxHealth;
    // Each refresh fills the shields completely, whatever was left of them.
    shields = shieldsTarget = maxShields;
    if (PlayerUI* ui = GetPlayerUI()) {
        ui->SetHealthFill(health, maxHealth);
        ui->SetShieldFill(shields, maxShields);
    }
    // The weapons must drop figures worked out under the former perks before the ammunition
    // display below reads them.
    if (Weapon* w = weapon.Get()) w->MarkAllPropertiesDirty();
    if (Weapon* w = dualWeapon.Get()) w->MarkAllPropertiesDirty();
    if (Weapon* w = weapon.Get())
        if (PlayerUI* ui = GetPlayerUI()) w->UpdateAmmoUI(*ui);
}

void SinglePlayerNetworkedPlayer::SetUpDualWield() {
    // RefreshPerks asks for the second weapon on every call once the perk is held, so an existing
    // one ends the method here.
    if (dualWeapon) return;
    Weapon* second = Weapon::CreateWeapon(weaponId.empty() ? std::string(kDefaultWeaponId) : weaponId);
    if (!second) return;
    dualWeapon = engine::Handle<Weapon>(second);
    second->owner = this;
    if (Body* b = body.Get()) b->RigWeapon(second, true);
    if (FireEffect* fire = fireEffect.Get())
        if (engine::GameObject* muzzle = second->muzzle.Get()) fire->AddAttackOrigin(muzzle);
    if (engine::AnimationController* anim = Animator()) anim->SetBool("DuelWield", true);
}

// ---- Vitals.

void SinglePlayerNetworkedPlayer::HitCheck(int32_t damage, Vec3 /*hitPosition*/, Vec3 hitDirection,
                                           int32_t attackerViewId) {
    // Shots and melee hits share TakeHit and differ in the attack kind that goes into the hit
    // record. The hit position is not used.
    TakeHit(damage, hitDirection, attackerViewId, E_ATTACK::SHOT);
}

// Handles one hit in a fixed order: assist reduction, tallies, shields, health, hit record and
// finally death. The tallies and the record therefore hold the reduced damage. A dead character
// ignores further hits, which also keeps the killer and the time of death as they were.
void SinglePlayerNetworkedPlayer::TakeHit(int32_t damage, Vec3 hitDirection, int32_t attackerViewId, E_ATTACK attack) {
    if (isDead) return;
    // With a factor of 0.75, for example, a hit of 20 becomes 15 and the missing 5 are added to
    // damageAvoided.
    if (const int32_t assist = GameOptions::Current().assist; assist > 0 && damage > 0) {
        // Assist mode takes its share off every hit before the shields see it.
        const int32_t reduced = MathUtil::RoundToInt(static_cast<float>(damage) * GameOptions::Current().DamageTakenFactor());
        damageAvoided += damage - reduced;
        damage = reduced;
    }
    const E_ENEMY_TYPE source = AttackerKinds::KindOf(attackerViewId);
    // Kinds beyond the table are counted in its last slot, which WriteReport lists as "UNKNOWN".
    if (damage > 0)
        damageTakenByKind[std::min(static_cast<size_t>(source), damageTakenByKind.size() - 1)] += damage;
    AttackerKinds::NoteHit(attackerViewId, damage);
    // Both values are kept from before the hit, so the record below can tell how much the shields
    // and the health each lost.
    const float shieldsBefore = shields;
    const int32_t healthBefore = health;
    if (Body* b = body.Get()) b->TakeDamage(100, hitDirection);
    lastHitDirection = hitDirection;
    avgDmg += static_cast<float>(damage);
    // Every hit restarts the wait and the ramp of the shield regeneration, even one the shields
    // absorb completely.
    nextShieldRegenerateTime = Now() + kShieldRegenDelay;
    curShieldRegenRate = 0;
    const Vec3 markerPos = transform().position() + Vec3(0, kMarkerHeight, 0);

    int32_t remaining = damage;
    // With 30 shields, a hit of 50 takes them to -20, so 20 go on to health and the shields are
    // set to 0. A hit of 20 leaves 10 shields and nothing for health.
    if (shields > 0) {
        if (damage >= 1) HealthMarker::Create(markerPos, E_HEALTH_MARKER_TYPE::SHIELDS_DAMAGE, damage, true);
        shields -= static_cast<float>(damage);
        if (shields < 0) {
            remaining = MathUtil::RoundToInt(-shields);
            shields = 0;
        } else {
            remaining = 0;
        }
    }
    if (remaining > 0) {
        HealthMarker::Create(markerPos, E_HEALTH_MARKER_TYPE::HEALTH_DAMAGE, remaining, true);
        health -= remaining;
        healthTarget -= remaining;
        damageTaken += static_cast<float>(remaining);
        HurtSound();
    }
    lastHitTime = Now();
    if (damage > 0) {
        // The shield share is capped at what the shields held, and the health loss at what was
        // left: a hit of 50 on 10 health without shields is recorded as 50 damage and 10 health
        // lost.
        const int32_t toShields = std::min(damage, static_cast<int32_t>(std::lround(std::max(0.0f, shieldsBefore))));
        recentHits.Add({lastHitTime, source, attack, damage, toShields, std::max(0, healthBefore - std::max(0, health))});
    }
    if (health <= 0) {
        // The killer and the time are stored before Die runs, because the report uses both as soon
        // as isDead is set.
        killedBy = source;
        deathTime = lastHitTime;
        health = healthTarget = 0;
        if (engine::NetworkView* view = GetNetworkView())
            view->RPC("Die", engine::RpcTarget::All, lastHitDirection, avgDmg);
        else
            Die(lastHitDirection, avgDmg);
    }
}

void SinglePlayerNetworkedPlayer::MeleeHitCheck(int32_t damage, Vec3 /*hitPosition*/, Vec3 hitDirection,
                                                int32_t attackerViewId) {
    TakeHit(damage, hitDirection, attackerViewId, E_ATTACK::MELEE);
}

void SinglePlayerNetworkedPlayer::HurtSound() {
    const float now = Now();
    if (now < nextHurtSound) return;
    SoundManager::PlaySoundAt(hurtSound, transform().position(), 1.0f);
    // A random pause of 0.5 to 1.5 seconds follows each sound, so a burst of hits does not stack
    // cries.
    nextHurtSound = now + engine::Random::Shared().Range(0.5f, 1.5f);
}

// Health stops at the maximum, and a dead character gains none. The marker shows the amount
// offered, so 10 points at 95 of 100 show as 10 although 5 are added.
void SinglePlayerNetworkedPlayer::AddHealth(int32_t amount) {
    if (amount > 0 && !isDead) health += amount;
    if (health > maxHealth) health = maxHealth;
    healthTarget = health;
    HealthMarker::Create(transform().position() + Vec3(0, kMarkerHeight, 0), E_HEALTH_MARKER_TYPE::HEALTH_HEAL, amount);
}

void SinglePlayerNetworkedPlayer::KilledEnemy(E_ENEMY_TYPE /*enemyType*/) {
    if (!isDead && healthLeechAmount > 0) AddHealth(healthLeechAmount);
}

// Refills the shields once the wait after a hit is over, starting slowly and speeding up. With a
// shieldRegenRate of 0.5 and 40 shields, the rate one second in is 0.5, or 20 points per second.
// The sum is capped at the maximum, so the exact comparison with maxShields ends the refill. A
// regeneration rate of 0 leaves the shields where they are.
void SinglePlayerNetworkedPlayer::ProcessShields() {
    if (shields == maxShields || Now() < nextShieldRegenerateTime) return;
    const float dt = engine::Time::deltaTime();
    curShieldRegenRate = MathUtil::MoveTowards(curShieldRegenRate, kMaxShieldRegenRate, shieldRegenRate * dt);
    shields = std::min(maxShields, shields + curShieldRegenRate * maxShields * dt);
    if (PlayerUI* ui = GetPlayerUI()) ui->SetShieldFill(shields, maxShields);
}

void SinglePlayerNetworkedPlayer::PushBack(int32_t damage, Vec3 pushPosition) {
    if (isDead) return;
    // Stronger hits push further: 0 damage gives 0.5 units, 25 gives 1.25 and 50 gives 2.
    const float distance = MathUtil::Lerp(0.5f, 2.0f, MathUtil::InverseLerp(0, 50, static_cast<float>(damage)));
    StartSequence(PushBackAsync(distance, transform().position() - pushPosition));
}

engine::Sequence SinglePlayerNetworkedPlayer::PushBackAsync(float distance, Vec3 direction) {
    // The lock stops InputMovement for the length of the push. It also turns away a second push,
    // which would otherwise move the character at the same time and release the lock too early.
    if (movementLocked) co_return;
    movementLocked = true;
    const Vec3 start = transform().position();
    // The ray over the navigation mesh shortens the push where the mesh ends, so the character is
    // not shoved through a wall.
    const Vec3 end = NavMeshHandler::Raycast(start, start + MathUtil::Normalized(direction) * distance, E_NAV_GROUP::SMALL);
    // The exact comparison works because MoveTowards lands on the end point itself. At 8 units per
    // second, a full push of 2 units takes about 0.25 seconds.
    while (transform().position() != end) {
        transform().SetPosition(MathUtil::MoveTowards(transform().position(), end, kPushBackSpeed * engine::Time::deltaTime()));
        // Leaving here releases the lock in the frame of arrival instead of one frame later.
        if (transform().position() == end) break;
        co_await engine::Wait::NextFrame();
    }
    movementLocked = false;
}

// May run more than once for the same death. The flag, the end of the fire controller's sequences
// and the fall belong to the first run; the animation trigger, sound, delayed hiding and level
// failure happen on each.
void SinglePlayerNetworkedPlayer::Die(Vec3 /*direction*/, float /*damage*/) {
    if (engine::AnimationController* anim = Animator()) {
        // The upper layers are silenced so that they do not play over the death animation.
        for (int layer = 1; layer <= 3; ++layer) anim->SetLayerWeight(layer, 0);
        anim->SetTrigger("Die");
    }
    const bool first = !isDead;
    if (first) {
        isDead = true;
        DieStuff(true);
    }
    if (FireEffect* fire = fireEffect.Get()) {
        fire->StopEffect();
        fire->SetEnabled(false);
    }
    SoundManager::PlaySoundAt(dieSound, transform().position(), 1.0f);
    StartSequence(WaitForDeathAnim());
    if (first) StartSequence(DeathFall());
    if (SinglePlayerLevelManager* level = SinglePlayerLevelManager::Instance()) level->FailLevel();
}

void SinglePlayerNetworkedPlayer::DieStuff(bool /*destroy*/) {
    if (FireEffect* fire = fireEffect.Get()) fire->StopAllSequences();
}

engine::Sequence SinglePlayerNetworkedPlayer::DeathFall() {
    // The model topples backwards, speeding up as it goes, and stays down: only the model turns,
    // the character itself stays where it died.
    Body* b = body.Get();
    if (!b) co_return;
    // The body can be destroyed while the sequence waits, so it is looked up through a handle in
    // each frame.
    const engine::Handle<engine::GameObject> model(&b->gameObject());
    const engine::Quat start = b->transform().localRotation();
    const Vec3 startPos = b->transform().localPosition();
    const double began = Now();
    for (;;) {
        engine::GameObject* m = model.Get();
        if (!m) co_return;
        const float u = std::clamp(static_cast<float>((Now() - began) / kDeathFallSeconds), 0.0f, 1.0f);
        // Squaring the progress makes the fall speed up: halfway through the time the model has
        // tipped a quarter of the way, 20.5 of 82 degrees. It also rises by up to 0.25 units as it
        // tips.
        const float k = u * u;
        m->transform().SetLocalRotation(start * engine::Rotation::AngleAxis(-82.0f * k, Vec3(1, 0, 0)));
        m->transform().SetLocalPosition(startPos + Vec3(0, 0.25f * k, 0));
        if (u >= 1.0f) co_return;
        co_await engine::Wait::NextFrame();
    }
}

engine::Sequence SinglePlayerNetworkedPlayer::WaitForDeathAnim() {
    co_await engine::Wait::Seconds(engine::Random::Shared().Range(3.0f, 4.0f));
    Hide();
}

// ---- Placement.

void SinglePlayerNetworkedPlayer::PlaceAt(Vec3 position, Quat rotation) {
    // The character's own object is moved but not turned; the rotation goes to the body's pivots,
    // which aiming and walking turn as well.
    transform().SetPosition(position);
    if (Body* b = body.Get()) {
        if (auto* t = b->BodyPivot()) t->SetRotation(rotation);
        if (auto* t = b->HeadPivot()) t->SetRotation(rotation);
        if (auto* t = b->LegsPivot()) {
            t->SetRotation(rotation);
            targetLegsForward = t->forward();
        }
    }
    // All movement memory is cleared with the jump. With the old lastPos, PosePlayer would read
    // the distance to the new place as one frame of very fast running, and ProjectedPosition would
    // extend it.
    moveOffset = attackOffset = Vec3(0.0f);
    moveVelocity = Vec3(0.0f);
    lastPos = position;
    lastFrameDisplacement = Vec3(0.0f);
}

void SinglePlayerNetworkedPlayer::SpawnRPC(Vec3 position, Quat rotation) {
    // The spawn can arrive before the set-up has made a body. It is then tried again once the body
    // exists, and given up after 5 seconds.
    if (!body) {
        StartSequence(WaitThenSpawnRPC(position, rotation, 5.0f));
        return;
    }
    PlaceAt(position, rotation);
    hasSpawned = true;
    isDead = false;
    AnimTransition(AnimationState::IDLE);
    // The camera jumps along with the character instead of travelling from its old place.
    if (FollowPlayer* follow = FollowPlayer::Instance()) follow->ForcePosition(position);
    // Undoes the hiding done by SetUpPlayer, once the character stands where it belongs.
    Show();
}

engine::Sequence SinglePlayerNetworkedPlayer::WaitThenSpawnRPC(Vec3 position, Quat rotation, float timeout) {
    const float deadline = Now() + timeout;
    while (!body && Now() < deadline) co_await engine::Wait::NextFrame();
    if (body) SpawnRPC(position, rotation);
}

// Moves a character that is already in play, so it leaves the spawn and death flags alone.
// Afterwards it tells the level that this owner has arrived, if the level has a network view.
void SinglePlayerNetworkedPlayer::Transition(Vec3 position, Quat orientation) {
    PlaceAt(position, orientation);
    AnimTransition(AnimationState::IDLE);
    if (SinglePlayerLevelManager* level = SinglePlayerLevelManager::Instance())
        if (engine::NetworkView* view = level->networkView())
            view->RPC("ReportPlayerTransitioned", engine::RpcTarget::All, Owner());
}

void SinglePlayerNetworkedPlayer::Spawn() {}
void SinglePlayerNetworkedPlayer::SetNavRadius(float /*radius*/) {}

// ---- Weapons.

void SinglePlayerNetworkedPlayer::ForceReload() {
    if (Weapon* w = weapon.Get()) w->Reload(true);
}

void SinglePlayerNetworkedPlayer::TryReload() {
    if (Weapon* w = weapon.Get()) w->Reload(false);
}

void SinglePlayerNetworkedPlayer::StartFireEffect() {
    if (FireEffect* fire = fireEffect.Get()) fire->StartEffect();
}

void SinglePlayerNetworkedPlayer::StopFireEffect() {
    if (FireEffect* fire = fireEffect.Get()) fire->StopEffect();
}

void SinglePlayerNetworkedPlayer::DoAttackAnimation(bool right) {
    engine::AnimationController* anim = Animator();
    if (!anim) return;
    // The side matters only with two weapons; a single weapon has one shot animation.
    if (!dualWeapon) anim->SetTrigger("Shot");
    else anim->SetTrigger(right ? "Shot_R" : "Shot_L");
}

// ---- Accessors.

Body* SinglePlayerNetworkedPlayer::GetBody() const { return body.Get(); }

// Looked up below the character at each call, so it finds a display attached later and returns
// null while there is none.
PlayerUI* SinglePlayerNetworkedPlayer::GetPlayerUI() const {
    return gameObject().GetComponentInChildren<PlayerUI>(true);
}

engine::AnimationController* SinglePlayerNetworkedPlayer::Animator() const {
    const Body* b = body.Get();
    return b ? b->Animator() : nullptr;
}

Vec3 SinglePlayerNetworkedPlayer::ProjectedPosition(float time) const {
    const Vec3 p = transform().position();
    if (lastFrameTime_ <= 0) return p;
    return p + lastFrameDisplacement / lastFrameTime_ * time;
}

// Shifts the view towards where the character aims or walks: 3 units for aiming alone, 1.5 for
// walking alone. With both, the aim has 85 percent of the say: walking along x while aiming along
// z gives 0.225 in x and 2.55 in z.
Vec3 SinglePlayerNetworkedPlayer::CameraOffset() const {
    const bool m = moveOffset != Vec3(0.0f);
    const bool a = attackOffset != Vec3(0.0f);
    if (!m) return attackOffset * kMaxCameraOffset;
    if (!a) return moveOffset * (kMaxCameraOffset * 0.5f);
    return MathUtil::Lerp(moveOffset * (kMaxCameraOffset * 0.5f), attackOffset * kMaxCameraOffset, 0.85f);
}

// ---- Per frame.

void SinglePlayerNetworkedPlayer::OnFrame() {
    const float dt = engine::Time::deltaTime();
    UpdateAimVisual();
    ProcessShields();
    PushHud();
    if (IsAlive()) {
        // avgDmg grows with each hit and drains by dmgFalloff per second, so it reflects recent
        // damage. TakeHit passes it to Die.
        avgDmg = MathUtil::MoveTowards(avgDmg, 0, dmgFalloff * dt);
        InputMovement();
        // Asked again because InputMovement kills a character that has strayed too far from the
        // navigation mesh.
        if (IsAlive()) {
            PosePlayer();
            if (!movementLocked) AimUpOrDown();
        }
    }
    if (isDead)
        if (Body* b = body.Get()) {
            // After death the upper body and the legs ease back to the neutral rotation, so the
            // fall is not twisted by the last aim.
            if (auto* t = b->BodyPivot()) t->SetRotation(Rotation::Slerp(t->rotation(), Rotation::Identity(), 10 * dt));
            if (auto* t = b->LegsPivot()) t->SetRotation(Rotation::Slerp(t->rotation(), Rotation::Identity(), 10 * dt));
        }
    // Copied after InputMovement has turned the upper body, so the aim display does not lag a
    // frame behind the gun.
    if (engine::GameObject* visual = aimVisual.Get())
        if (Body* b = body.Get())
            if (auto* t = b->BodyPivot()) visual->transform().SetRotation(t->rotation());
    UpdateAimRing();
}

void SinglePlayerNetworkedPlayer::UpdateAimRing() {
    const GameOptions& options = GameOptions::Current();
    IEnemy* target = nullptr;
    // With the option off or the character dead, the target stays null and an existing ring is
    // given nothing to mark. The ring is created when the first target appears, so runs without
    // one do not build it.
    if (options.aimRing && IsAlive()) {
        target = LiveAimTarget();
        // Auto-fire's pick shows while walking too, before the character stops to shoot it.
        if (!target && options.autoFire) target = assistPicker_.target();
        if (!aimRing_ && target)
            if (AimRing* ring = AimRing::Create()) aimRing_ = engine::Handle<AimRing>(ring);
    }
    if (AimRing* ring = aimRing_.Get()) ring->Show(target && !target->IsDead() ? target->GetTransform() : nullptr);
}

void SinglePlayerNetworkedPlayer::PushHud() {
    PlayerUI* ui = GetPlayerUI();
    if (!ui) return;
    // Sent every frame; the setters return early when the figures are unchanged.
    ui->SetHealthFill(health, maxHealth);
    ui->SetShieldFill(shields, maxShields);
    if (Weapon* w = weapon.Get()) w->UpdateAmmoUI(*ui);
}

// Writes the character's figures into the shared report, replacing those of an earlier call. It
// serves as the report's callback and runs once more when the character is destroyed.
void SinglePlayerNetworkedPlayer::WriteReport() {
    nlohmann::json& section = RunReport::Data()["player"];
    section["health"] = health;
    section["maxHealth"] = maxHealth;
    section["shields"] = shields;
    section["maxShields"] = maxShields;
    section["damageTaken"] = static_cast<int64_t>(std::llround(damageTaken));
    nlohmann::json byKind = nlohmann::json::object();
    // Kinds that did no damage are left out, and the last slot holds the hits from kinds without
    // an entry of their own.
    for (size_t k = 0; k < damageTakenByKind.size(); ++k)
        if (damageTakenByKind[k] > 0)
            byKind[k + 1 == damageTakenByKind.size() ? "UNKNOWN" : ToString(static_cast<E_ENEMY_TYPE>(k))] =
                damageTakenByKind[k];
    section["damageTakenByKind"] = std::move(byKind);
    section["damageAvoidedByAssist"] = damageAvoided;
    section["distanceMoved"] = distanceMoved;
    section["died"] = isDead;
    section["killedBy"] = isDead ? nlohmann::json(DamageLog::SourceName(killedBy)) : nlohmann::json(nullptr);
    // What hurt the player in the seconds before the death.
    RunReport::Data()["recap"] = isDead ? recentHits.Recap(deathTime) : nlohmann::json::array();
    // The weapon's figures as the perks make them, so a run shows what a pick changed.
    if (Weapon* w = weapon.Get())
        section["weapon"] = {{"damage", w->Damage()},
                             {"attackPeriod", w->AttackPeriod()},
                             {"range", w->Range()},
                             {"capacity", w->Capacity()},
                             {"reloadPeriod", w->ReloadPeriod()},
                             {"spreadShots", w->SpreadShots()},
                             {"critProbability", w->CritProbability()}};
}

// True while the fire effect plays or the local player holds the attack. ShouldBeAiming differs in
// also counting the short grace after the finger lifts. The input belongs to this device, so
// another player's character is judged by its fire effect alone.
bool SinglePlayerNetworkedPlayer::ShouldBeAimingStrict() {
    const FireEffect* fire = fireEffect.Get();
    return (fire && fire->IsPlaying()) || (IsLocal() && InputManager::HoldingAttackStrict());
}

bool SinglePlayerNetworkedPlayer::ShouldBeAiming() {
    const FireEffect* fire = fireEffect.Get();
    return (fire && fire->IsPlaying()) || (IsLocal() && InputManager::HoldingAttack());
}

void SinglePlayerNetworkedPlayer::DoLunge(float distance, float speed) {
    if (distance <= 0 || speed <= 0) return;
    // Lunges move nothing; the sequence exists for callers that wait on it.
    StartSequence([]() -> engine::Sequence { co_return; }());
}

// Turns the sticks into one frame of movement and aim. It first settles the attack direction,
// including the assist's pick, then moves over the navigation mesh, then starts or stops the fire
// and turns the upper body. The order matters: auto-fire's pick has to be in the attack value
// before the speed, the shots and the aim are decided.
void SinglePlayerNetworkedPlayer::InputMovement() {
    if (movementLocked) return;
    const float dt = engine::Time::deltaTime();
    const float now = Now();
    engine::AnimationController* anim = Animator();

    Vec2 attack = InputManager::AttackInput();
    const Vec2 move = InputManager::MoveInput();
    // The direction is normalised, so a stick pushed halfway moves at the same speed as one pushed
    // fully.
    Vec3 dir = MathUtil::Normalized(Vec3(move.x, 0.0f, move.y));
    if (anim && anim->GetBool("PickingUp")) dir = Vec3(0.0f);
    moveOffset = dir;

    // With the aim ring or auto-fire on, the assist's target follows its own rule (AimTargetPicker);
    // auto-fire turns a target in sight into the attack input while the character stands still.
    const GameOptions& options = GameOptions::Current();
    autoFiring = false;
    if (options.AssistRule()) {
        const Weapon* w = weapon.Get();
        const float range = w ? const_cast<Weapon*>(w)->Range() : 0.0f;
        const Vec3 me = transform().position();
        if (attack != Vec2(0.0f)) {
            assistPicker_.Update(me, MathUtil::Normalized(Vec3(attack.x, 0.0f, attack.y)), range, aimAssistAcquireAngle,
                                 aimAssistBreakAngle);
        } else if (options.autoFire) {
            // The target is followed while walking too (the ring shows what standing still will hit).
            IEnemy* t = assistPicker_.Update(me, std::nullopt, range, aimAssistAcquireAngle, aimAssistBreakAngle);
            if (t && dir == Vec3(0.0f)) {
                const Vec3 to = t->GetTransform()->position() - me;
                // A target straight above or below has no horizontal direction to aim in, so it
                // does not become an attack.
                if (to.x != 0 || to.z != 0) {
                    attack = Vec2(to.x, to.z);
                    autoFiring = true;
                }
            }
        } else {
            assistPicker_.Drop();
        }
    }
    if (attack != Vec2(0.0f)) lastAttackInputTime = now;
    // The flag stays on for 0.2 seconds after the last attack input, which bridges short gaps
    // between shots.
    if (anim) anim->SetBool("Shooting", now - lastAttackInputTime < 0.2f);

    // Attacking slows the character to walking speed.
    const float speed = ShouldBeAimingStrict() ? walkSpeed : runSpeed;
    const float step = speed * speedMultiplier * dt;
    const Vec3 v = dir * step;
    const Vec3 current = transform().position();
    const Vec3 target = current + v;
    // Half a step more than planned is accepted before the path is checked: at 5 units per second
    // and 0.02 seconds, the step is 0.1 and the limit 0.15.
    intendedDist = 1.5f * step;

    Body* b = body.Get();
    engine::Transform* upper = b ? b->BodyPivot() : nullptr;
    Quat blend = Rotation::Identity();
    if (upper) {
        // Chooses where the upper body drifts when it is not aiming. The weight is the share of
        // its present rotation: 0.9 in the half second after aiming, so the aim lingers, and 0.3
        // later, so it turns towards the walk. Standing still, both rotations are the same and it
        // stays as it is.
        const Quat look = dir == Vec3(0.0f) ? upper->rotation() : Rotation::LookRotation(v, kUp);
        const float w = now < lastAim + 0.5f ? 0.9f : (dir == Vec3(0.0f) ? 0.7f : 0.3f);
        blend = Rotation::Slerp(look, upper->rotation(), w);
    }

    engine::NavHit hit;
    // The step is snapped to the nearest point of the mesh. A point more than 3 units away means
    // the character has left the walkable ground and dies. If there is no point within the search
    // distance of 4, it stays where it is for this frame.
    if (NavMeshHandler::SamplePosition(target, hit, kNavSampleDistance, E_NAV_GROUP::SMALL, false)) {
        if (MathUtil::Distance(hit.position, target) > kOffMeshDistance) {
            if (engine::NetworkView* view = GetNetworkView())
                view->RPC("Die", engine::RpcTarget::All, Vec3(0.0f), 0.0f);
            else
                Die(Vec3(0.0f), 0.0f);
            return;
        }
        Vec3 next = hit.position;
        // The nearest mesh point may lie behind a wall or across a gap. When the snapped step is
        // longer than planned, or the frame was long, a ray along the mesh checks the way and
        // stops the character at the first edge.
        if (dt >= kLongFrame || MathUtil::Distance(hit.position, current) > intendedDist) {
            const engine::NavRaycastResult ray = engine::Navigation::Raycast(current, hit.position, 0xFFFFFFFFu);
            if (ray.blocked) next = ray.position;
        }
        // Height is left out, so slopes do not add to the distance in the report.
        distanceMoved += MathUtil::Distance(Horizontal(next), Horizontal(current));
        transform().SetPosition(next);
    } else {
        engine::Log::InfoF("NOT ON NAVMESH. position = ({}, {}, {}), nextPosition = ({}, {}, {})", current.x, current.y,
                           current.z, target.x, target.y, target.z);
    }

    if (attack != Vec2(0.0f)) {
        Weapon* w = weapon.Get();
        const Quat q = Rotation::AngleAxis(w ? w->aimYawCorrection : 0.0f, kUp);
        // The plain input direction is stored; the weapon's yaw correction is multiplied in later,
        // both with and without a target.
        aimInputRot = Rotation::LookRotation(Vec3(attack.x, 0.0f, attack.y), kUp);
        // Auto-fire turns first and pulls the trigger once the gun faces the target.
        const bool ready = !autoFiring || AutoFireFacing();
        if (FireEffect* fire = fireEffect.Get(); fire && ready && fire->CanStart()) {
            if (engine::NetworkView* view = GetNetworkView()) view->RPC("StartFireEffect", engine::RpcTarget::All);
            else StartFireEffect();
        } else if (fire && !ready && fire->IsPlaying()) {
            // A target that slips out from in front of the gun stops the shots until it faces it again.
            if (engine::NetworkView* view = GetNetworkView()) view->RPC("StopFireEffect", engine::RpcTarget::All);
            else StopFireEffect();
        }
        if (upper) {
            // AimAssist may replace the attack direction with the one towards its target, so
            // attackOffset below shifts the camera towards the target and not towards the thumb.
            AimAssist(attack, q);
            // A different aim speed eases back to 15, so it acts as a temporary change.
            if (aimSpeed != 15) aimSpeed = MathUtil::Lerp(aimSpeed, 15, 15 * dt);
            // aimAdjustedRot is refreshed only while there is a target; without one, the input
            // direction is used directly.
            Quat aim = LiveAimTarget() ? aimAdjustedRot : q * aimInputRot;
            // Auto-fire has no thumb to correct the aim by what the shots do, so it steers by the
            // muzzle: the body turns by the angle between the muzzle's heading and the target.
            if (autoFiring)
                if (IEnemy* t = assistPicker_.target()) aim = Rotation::AngleAxis(MuzzleError(*t), kUp) * upper->rotation();
            upper->SetRotation(Rotation::Slerp(upper->rotation(), aim, aimSpeed * dt));
        }
        lastAim = now;
        attackOffset = MathUtil::Normalized(Vec3(attack.x, 0.0f, attack.y));
    } else {
        // Letting go of the attack forgets the target, so the next attack starts a fresh search.
        aimAssistTarget = nullptr;
        aimAssistTargetObject.Reset();
        if (FireEffect* fire = fireEffect.Get(); fire && fire->IsPlaying()) {
            if (engine::NetworkView* view = GetNetworkView()) view->RPC("StopFireEffect", engine::RpcTarget::All);
            else StopFireEffect();
            attackOffset = Vec3(0.0f);
        }
    }
    // This also runs while attacking, after the aim has been applied, so the walking direction
    // still pulls a little on the upper body.
    if (upper) upper->SetRotation(Rotation::Slerp(upper->rotation(), blend, 7 * dt));
    // A paused frame has no duration, and its velocity is taken as zero instead of dividing by it.
    // The smoothed value feeds the lead in AutoAimRotation.
    moveVelocity = dt > 0 ? v / dt : Vec3(0.0f);
    moveVelocitySmooth = MathUtil::Lerp(moveVelocitySmooth, moveVelocity, 3 * dt);
}

// Returns the turn about the up axis, in degrees, that would bring the gun's heading onto the
// target. Auto-fire adds it to the body's rotation and also uses it to decide whether to shoot.
float SinglePlayerNetworkedPlayer::MuzzleError(IEnemy& target) {
    // The muzzle of the next volley (the fire controller alternates them), else the upper body.
    const Body* b = body.Get();
    const engine::Transform* muzzle = b ? b->BodyPivot() : nullptr;
    if (const FireEffect* fire = fireEffect.Get(); fire && !fire->attackOrigins.empty()) {
        // The index is forced into the list, so one that no longer fits still picks an existing
        // muzzle.
        const size_t next = static_cast<size_t>(
            std::clamp<int32_t>(fire->attackOriginIndex, 0, static_cast<int32_t>(fire->attackOrigins.size()) - 1));
        if (const engine::GameObject* o = fire->attackOrigins[next].Get()) muzzle = &o->transform();
    }
    if (!muzzle) return 0.0f;
    const Vec3 heading = Horizontal(muzzle->forward());
    const Vec3 from = muzzle == (b ? b->BodyPivot() : nullptr) ? transform().position() : muzzle->position();
    const Vec3 to = Horizontal(target.GetTransform()->position() - from);
    // Too near to tell a heading (or the gun raised straight up at a wall): no error to correct.
    if (MathUtil::Magnitude(heading) < 1e-3f || MathUtil::Magnitude(to) < 0.5f) return 0.0f;
    return MathUtil::SignedAngle(heading, to, kUp);
}

bool SinglePlayerNetworkedPlayer::AutoFireFacing() {
    IEnemy* target = assistPicker_.target();
    // An error of 11 degrees to either side shoots, 12 does not. A target too near for a heading
    // has an error of 0 and counts as faced.
    return target && std::fabs(MuzzleError(*target)) < kAutoFireFacing;
}

// The enemy is held as a plain pointer beside a handle to its object. The handle tells whether the
// pointer may still be used, so the two have to be set and cleared together, and readers should
// come through here. A dead enemy that still exists is returned too.
IEnemy* SinglePlayerNetworkedPlayer::LiveAimTarget() {
    if (!aimAssistTarget) return nullptr;
    if (!aimAssistTargetObject) {
        aimAssistTarget = nullptr; // its object is gone
        return nullptr;
    }
    return aimAssistTarget;
}

// Chooses or keeps a target, then works out aimAdjustedRot, a rotation between the input and the
// direct line to the target. With the ring or auto-fire on, the picker's choice is taken over;
// otherwise this method searches for itself. `attack` is changed when there is a target.
void SinglePlayerNetworkedPlayer::AimAssist(Vec2& attack, const Quat& q) {
    const float now = Now();
    Body* b = body.Get();
    engine::Transform* upper = b ? b->BodyPivot() : nullptr;
    const Vec3 me = transform().position();
    IEnemy* target = LiveAimTarget();
    if (GameOptions::Current().AssistRule()) {
        // The picker has judged the target this frame already.
        target = assistPicker_.target();
        aimAssistTarget = target;
        aimAssistTargetObject = engine::Handle<engine::GameObject>(target ? target->GetGameObject() : nullptr);
    } else if (now >= nextAimAssist) {
        // A living target is kept until the input points further away from it than the break
        // angle. The time is set to now, so this test runs again in the next frame, and after a
        // break the next frame searches. With a break angle of 0, the search below runs at its
        // interval even with a target.
        if (target && !target->IsDead() && aimAssistBreakAngle > 0) {
            aimAssistRot = Rotation::LookRotation(Horizontal(target->GetTransform()->position() - me), kUp);
            if (Rotation::Angle(aimInputRot, aimAssistRot) > aimAssistBreakAngle) {
                aimAssistTarget = nullptr;
                aimAssistTargetObject.Reset();
            }
            nextAimAssist = now;
        } else {
            if (target && target->IsDead()) {
                aimAssistTarget = nullptr;
                aimAssistTargetObject.Reset();
                target = nullptr;
            }
            const Weapon* w = weapon.Get();
            const float range = w ? const_cast<Weapon*>(w)->Range() : 0.0f;
            float bestAngle = aimAssistAcquireAngle;
            float refDistance = range;
            // A present target sets the mark that a new one has to beat, which keeps the aim from
            // jumping between similar enemies.
            if (target) {
                const Vec3 to = Horizontal(target->GetTransform()->position() - me);
                bestAngle = MathUtil::Angle(Vec3(attack.x, 0.0f, attack.y), to);
                refDistance = MathUtil::Magnitude(target->GetTransform()->position() - me);
            }
            const Vec3 forward = upper ? upper->forward() : transform().forward();
            const DynamicsManager* dynamics = DynamicsManager::Instance();
            const engine::LayerMask mask = dynamics ? dynamics->enemyMask : engine::Physics::GetMask({"Enemy"});
            // The sphere's centre is 6 units ahead and its radius is 6, so it reaches from the
            // character to 12 units in front and leaves out what is behind.
            const int count = engine::Physics::OverlapSphere(me + forward * kAimAssistRadius, kAimAssistRadius,
                                                             std::span<engine::Collider*>(aimAssistTargets), mask);
            const ColliderDictionaryManager* registry = ColliderDictionaryManager::Instance();
            for (int i = 0; i < count && registry; ++i) {
                IEnemy* enemy = nullptr;
                if (!registry->TryGet<IEnemy>(aimAssistTargets[static_cast<size_t>(i)], enemy) || !enemy) continue;
                const Vec3 to = enemy->GetTransform()->position() - me;
                const float d = MathUtil::Magnitude(to);
                const float a = MathUtil::Angle(forward, to);
                if (!(d < range)) continue;
                // An enemy wins at any distance when its angle is under half the best so far, and
                // otherwise needs a smaller angle and a shorter distance than the reference. With
                // a best angle of 30, one at 10 degrees is taken from afar, but one at 20 has to
                // be nearer. The reference distance stays the same throughout the loop.
                if (a < bestAngle * 0.5f || (a < bestAngle && d < refDistance)) {
                    aimAssistTarget = enemy;
                    aimAssistTargetObject = engine::Handle<engine::GameObject>(enemy->GetGameObject());
                    bestAngle = a;
                }
            }
            nextAimAssist = now + kAimAssistInterval;
        }
    }
    // Read again because the steps above may have changed the target. The search does not ask
    // whether an enemy is dead, so a dead one is dropped here.
    target = LiveAimTarget();
    if (target && target->IsDead()) {
        aimAssistTarget = nullptr;
        aimAssistTargetObject.Reset();
        target = nullptr;
    }
    if (target) {
        aimAssistRot = q * AutoAimRotation(target, attack);
        const Quat input = q * aimInputRot;
        const float g = Rotation::Angle(aimAssistRot, input);
        // The pull grows as the input nears the target. With a curve angle of 20, a gap of 20
        // degrees reads the curve at 0, a gap of 10 at 0.5 and a perfect aim at 1.
        const float pull = aimAssistCurve.Evaluate(MathUtil::InverseLerp(aimAssistCurveAngle, 0, g));
        aimAdjustedRot = Rotation::Slerp(input, aimAssistRot, pull);
    }
}

// Returns the rotation towards the target and writes the same direction into `attack`. The aim
// point is shifted against the character's own smoothed movement: walking at 4 units per second
// with a correction of 0.1 moves it 0.4 units the other way.
Quat SinglePlayerNetworkedPlayer::AutoAimRotation(IEnemy* target, Vec2& attack) {
    const Vec3 me = transform().position();
    const Vec3 lead = target->GetTransform()->position() - moveVelocitySmooth * aimAssistMovementCorrection;
    attack = Vec2(lead.x - me.x, lead.z - me.z);
    const Quat look = Rotation::LookRotation(Vec3(attack.x, 0.0f, attack.y), kUp);
    const FireEffect* fire = fireEffect.Get();
    Body* b = body.Get();
    engine::Transform* upper = b ? b->BodyPivot() : nullptr;
    // The muzzle sits to one side, so a shot parallel to the line of sight would pass beside the
    // target. The angle between the two views of the aim point makes up for it: 0.5 units aside at
    // 5 units is about 5.7 degrees. At 2 units it would be 14, over the limit of 10, and is left
    // out.
    if (fire && fire->attackOrigin && upper) {
        const Vec3 right = upper->right();
        const Vec3 o = right * glm::dot(fire->attackOrigin->transform().position() - me, right);
        const float correction = MathUtil::SignedAngle(lead - me, lead - (me + o), kUp);
        if (std::fabs(correction) < 10.0f) return Rotation::AngleAxis(correction, kUp) * look;
    }
    return look;
}

// Derives the legs and the running animation from the distance actually covered, so a character
// held by a wall does not run on the spot. It has to follow InputMovement, which sets both the
// position and the upper body's rotation.
void SinglePlayerNetworkedPlayer::PosePlayer() {
    const float dt = engine::Time::deltaTime();
    const Vec3 pos = transform().position();
    const Vec3 v = Horizontal(pos - lastPos);
    lastFrameDisplacement = v;
    lastFrameTime_ = dt;
    Body* b = body.Get();
    engine::Transform* upper = b ? b->BodyPivot() : nullptr;
    engine::Transform* legs = b ? b->LegsPivot() : nullptr;
    const Quat upperRot = upper ? upper->rotation() : transform().rotation();
    const float distance = MathUtil::Magnitude(v);
    // Below a hundredth of a unit the direction is unreliable, so the character counts as standing
    // and the legs line up with the upper body.
    if (distance > 0.01f) {
        lowerBodyRotation = Rotation::LookRotation(v, kUp);
        moveSpeed = dt > 0 ? MathUtil::InverseLerp(0.01f, runSpeed, distance / dt) : 0.0f;
    } else {
        lowerBodyRotation = upperRot;
        moveSpeed = 0;
    }
    // Moving more than 120 degrees away from the aim counts as walking backwards: the legs turn by
    // half a circle and the speed becomes negative. Moving at 150 degrees to the aim sets the legs
    // to 30 degrees on the other side.
    if (Rotation::Angle(lowerBodyRotation, upperRot) > 120.0f) {
        lowerBodyRotation = Rotation::AngleAxis(180.0f, kUp) * lowerBodyRotation;
        moveSpeed = -moveSpeed;
    }
    if (legs) {
        legs->SetRotation(Rotation::Slerp(legs->rotation(), lowerBodyRotation, 4 * dt));
        // The legs follow slowly, while the upper body can turn quickly. If the gap passes 90
        // degrees, the legs are put at the nearer limit, so the waist does not twist further.
        if (Rotation::Angle(legs->rotation(), upperRot) > 90.0f) {
            const Quat minus = Rotation::AngleAxis(-90.0f, kUp) * upperRot;
            const Quat plus = Rotation::AngleAxis(90.0f, kUp) * upperRot;
            legs->SetRotation(Rotation::Angle(legs->rotation(), minus) < Rotation::Angle(legs->rotation(), plus) ? minus : plus);
        }
    }
    smoothMoveSpeed = MathUtil::Lerp(smoothMoveSpeed, moveSpeed, 8 * dt);
    if (engine::AnimationController* anim = Animator()) anim->SetFloat("Speed", smoothMoveSpeed);
    // Updated last, since the displacement above needs the previous frame's position.
    lastPos = pos;
}

void SinglePlayerNetworkedPlayer::AimUpOrDown() {
    Body* b = body.Get();
    engine::Transform* arm = rightArmPivot ? &rightArmPivot->transform() : nullptr;
    engine::Transform* upper = b ? b->BodyPivot() : nullptr;
    if (!b || !arm || !upper) return;
    // A negative value means the mask has not been looked up yet; it is then kept for the
    // following frames.
    if (obstacleMask_ < 0) obstacleMask_ = static_cast<int>(engine::Physics::GetMask({"Obstacles"}));
    // With an obstacle this close in front of the arm, the gun is raised so that it does not reach
    // into the wall.
    if (engine::Physics::Raycast(arm->position(), upper->forward(), kWallRayLength, static_cast<engine::LayerMask>(obstacleMask_))) {
        aimingUp = true;
        b->AimUp();
    } else {
        aimingUp = false;
        b->AimDown();
    }
}

void SinglePlayerNetworkedPlayer::UpdateAimVisual() {
    if (!aimVisual) return;
    const float dt = engine::Time::deltaTime();
    const bool holding = InputManager::HoldingAttackStrict();
    const float alphaTarget = holding && IsAlive() ? 1.0f : 0.0f;
    // The aim display fades in at a rate of 5 and out at 12, so it disappears faster than it
    // comes.
    aimVisualAlpha = MathUtil::Lerp(aimVisualAlpha, alphaTarget, dt * (alphaTarget == 1.0f ? 5.0f : 12.0f));
    // The shader value is shared by everything that reads it and is written only when it has
    // changed.
    if (aimVisualAlpha != lastAimVisualAlpha) {
        engine::Shader::SetGlobalFloat("_GlobalAimVisualAlpha", aimVisualAlpha);
        lastAimVisualAlpha = aimVisualAlpha;
    }
    // The automatic look applies while the attack is held on a target without the finger having
    // dragged; a drag means the player is aiming by hand.
    const float autoTarget = LiveAimTarget() && holding && !InputManager::attackDragged ? 1.0f : 0.0f;
    aimVisualAutoAim = MathUtil::Lerp(aimVisualAutoAim, autoTarget, 8 * dt);
    if (aimVisualAutoAim != lastAimVisualAutoAim) {
        engine::Shader::SetGlobalFloat("_GlobalAimVisualAutoAim", aimVisualAutoAim);
        lastAimVisualAutoAim = aimVisualAutoAim;
    }
}

// ---- Animation-state switch.

void SinglePlayerNetworkedPlayer::AnimTransition(AnimationState state, bool force) {
    const float now = Now();
    // A request from an earlier call is used up here and lets this transition through, whatever
    // its state.
    if (forceNextTransition) {
        forceNextTransition = false;
        force = true;
    }
    engine::AnimationController* anim = Animator();
    // The character may be recorded as running while the animator is still in an idle state. The
    // repeat test below would then block every further request to run, so the next call is forced,
    // at most once per second.
    if (state == AnimationState::RUN && now >= nextAnimSanityCheck && anim) {
        const std::string_view current = anim->CurrentStateName(0);
        if (current == "characterIdle" || current == "characterIdle_Unarmed" || current == "characterIdle_Heavy") {
            forceNextTransition = true;
            nextAnimSanityCheck = now + 1;
        }
    }
    // Without force, repeats of the present state and changes within 0.1 seconds of the last one
    // are dropped, so quick flicker between states does not restart animations.
    if (!force && (state == animationState || now - lastStateChange < 0.1f)) return;
    if (!anim) {
        engine::Log::Info("no Animator");
    } else {
        const int32_t s = static_cast<int32_t>(state);
        // The test uses the numeric values of the states, so reordering the enumeration would
        // change which ones count as shooting.
        anim->SetBool("Shooting", s >= 1 && s <= 5);
        switch (state) {
        case AnimationState::IDLE: anim->SetTrigger(idleTrigger); break;
        case AnimationState::IDLE_SHOOT: anim->SetBool("PickingUp", false); anim->SetTrigger("idleShoot"); break;
        case AnimationState::WALK_LEFT: anim->SetBool("PickingUp", false); anim->SetTrigger("walkLeft"); break;
        case AnimationState::WALK_RIGHT: anim->SetBool("PickingUp", false); anim->SetTrigger("walkRight"); break;
        case AnimationState::WALK_FORWARD:
        case AnimationState::WALK_BACKWARD: anim->SetBool("PickingUp", false); anim->SetTrigger("walk"); break;
        case AnimationState::RUN: anim->SetBool("PickingUp", false); anim->SetTrigger(runTrigger); break;
        case AnimationState::THROW: anim->SetTrigger("Throw"); break;
        case AnimationState::PICKUPGUN: anim->SetBool("PickingUp", true); anim->SetTrigger("PickupGun"); break;
        case AnimationState::PICKUPOTHER: anim->SetBool("PickingUp", true); anim->SetTrigger("PickupOther"); break;
        case AnimationState::LANDING: anim->SetBool("InAir", true); anim->SetTrigger("Landing"); break;
        case AnimationState::HEALING: anim->SetBool("PickingUp", true); anim->SetTrigger("Heal"); break;
        // States without a case trigger no animation but are still recorded below as the present
        // state.
        default: break;
        }
    }
    // Recorded even without an animator, so the repeat test works the same in both cases.
    animationState = state;
    lastStateChange = now;
}

void SinglePlayerNetworkedPlayer::DoMeleeAnimation(std::string_view trigger) {
    if (trigger.empty()) return;
    if (engine::AnimationController* anim = Animator()) anim->SetTrigger(trigger);
}

// The next transition is forced so that the new trigger names take effect even when the state
// itself stays the same.
void SinglePlayerNetworkedPlayer::UpdateAnimationTriggers() {
    idleTrigger = "idle";
    runTrigger = "run";
    forceNextTransition = true;
}
