/*
 * Passes enemy code's requests on to players, rooms, navigation, pools, effects and sounds through
 * static functions that keep no state of their own. Managers are looked up at the moment of the
 * call, and where one is checked and absent the function answers null, zero or false, or does
 * nothing, so callers must test pointer results. Colliders lead to their player or enemy through
 * one shared registry. Some calls also feed the run report: spawns and kills directly, player
 * deaths and cleared rooms by comparing state before and after the call they wrap.
 */
#include "enemies/EnemyWorld.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "effects/ColliderDictionaryManager.h"
#include "effects/DynamicsManager.h"
#include "effects/EffectsManager.h"
#include "effects/ObjectPoolManager.h"
#include "effects/SoundManager.h"
#include "enemies/GeneralAI.h"
#include "enemies/IEnemy.h"
#include "navigation/NavQueryResults.h"
#include "net/NetworkView.h"
#include "player/SinglePlayerNetworkedPlayer.h"
#include "progression/E_HEALTH_MARKER_TYPE.h"
#include "progression/HealthMarker.h"
#include "progression/HealthObject.h"
#include "progression/XpObject.h"
#include "services/RunReport.h"
#include "session/CoverPiece.h"
#include "session/EnemyTypeNames.h"
#include "session/LevelRoom.h"
#include "session/NavMeshHandler.h"
#include "session/PrefabFactory.h"
#include "session/SinglePlayerLevelManager.h"
#include "ui/StyleManager.h"

namespace {

// Adds one to a top-level number of the run report.
void CountTop(const char* key) {
    RunReport::AddTop(key, 1);
}

} // namespace

// ---- Player characters.

SinglePlayerNetworkedPlayer*
EnemyWorld::ResolvePlayer(const engine::Handle<SinglePlayerNetworkedPlayer>& player) {
    // A null result is ordinary: the eye bot's search, for example, takes it to mean that there is
    // no target yet.
    return player.Get();
}

engine::Handle<SinglePlayerNetworkedPlayer> EnemyWorld::PlayerHandle(SinglePlayerNetworkedPlayer* player) {
    return engine::Handle<SinglePlayerNetworkedPlayer>(player);
}

SinglePlayerNetworkedPlayer* EnemyWorld::LocalPlayer() {
    return SinglePlayerNetworkedPlayer::myPlayer();
}

SinglePlayerNetworkedPlayer* EnemyWorld::PlayerFromOwner(const engine::NetPlayer& owner) {
    SinglePlayerNetworkedPlayer* player = nullptr;
    // The lookup's return value is ignored, so the null set above is what the caller gets when the
    // lookup writes nothing.
    SinglePlayerNetworkedPlayer::TryGetFromOwner(owner, player);
    return player;
}

// A null result also means "not a player" to callers: the eye bot's shot then plays its world
// impact effect instead of dealing damage.
SinglePlayerNetworkedPlayer* EnemyWorld::PlayerForCollider(engine::Collider* collider) {
    ColliderDictionaryManager* registry = ColliderDictionaryManager::Instance();
    SinglePlayerNetworkedPlayer* player = nullptr;
    if (registry) registry->TryGet<SinglePlayerNetworkedPlayer>(collider, player);
    return player;
}

IEnemy* EnemyWorld::EnemyForCollider(engine::Collider* collider) {
    ColliderDictionaryManager* registry = ColliderDictionaryManager::Instance();
    IEnemy* enemy = nullptr;
    // Without a registry or a collider the lookup is skipped and enemy stays null.
    if (registry && collider) registry->TryGet<IEnemy>(collider, enemy);
    return enemy;
}

IEnemy* EnemyWorld::CreateEnemy(E_ENEMY_TYPE type, engine::Vec3 position, engine::Quat rotation) {
    PrefabFactory* factory = PrefabFactory::Instance();
    return factory ? factory->BuildEnemy(type, position, rotation) : nullptr;
}

// Accepts null so that it can wrap ResolvePlayer or LocalPlayer directly; the null passes through
// to the caller.
engine::Transform* EnemyWorld::PlayerTransform(SinglePlayerNetworkedPlayer* player) {
    return player ? &player->transform() : nullptr;
}

// The Send functions below rely on this null check instead of testing the player themselves.
engine::NetworkView* EnemyWorld::PlayerView(SinglePlayerNetworkedPlayer* player) {
    return player ? player->GetNetworkView() : nullptr;
}

// A death is found by comparing isDead before and after the RPC, so it counts only if the hit has
// taken effect on this machine by the time RPC returns. Alive before and dead after adds one; a
// hit on a character already dead adds nothing.
void EnemyWorld::SendHitCheck(SinglePlayerNetworkedPlayer* player, int damage, engine::Vec3 position,
                              engine::Vec3 forward, int attackerViewId) {
    engine::NetworkView* view = PlayerView(player);
    // Covers a null player as well, since PlayerView returns null for it; only past this line may
    // player be dereferenced.
    if (!view) return;
    // Taken before the call because handling the hit could destroy the character. After the RPC
    // only the pointer this handle resolves to is used.
    const engine::Handle<SinglePlayerNetworkedPlayer> guard(player);
    const bool wasDead = player->isDead;
    view->RPC("HitCheck", engine::RpcTarget::All, damage, position, forward, attackerViewId);
    if (SinglePlayerNetworkedPlayer* after = guard.Get(); after && !wasDead && after->isDead)
        CountTop("playerDeaths");
}

void EnemyWorld::SendPushBack(SinglePlayerNetworkedPlayer* player, int damage, engine::Vec3 position) {
    if (engine::NetworkView* view = PlayerView(player))
        view->RPC("PushBack", engine::RpcTarget::All, damage, position);
}

void EnemyWorld::SendKilledEnemy(SinglePlayerNetworkedPlayer* player, E_ENEMY_TYPE type) {
    // The kind travels as a 32-bit integer, so sender and receiver have to agree on the numbering
    // of E_ENEMY_TYPE.
    if (engine::NetworkView* view = PlayerView(player))
        view->RPC("KilledEnemy", engine::RpcTarget::All, static_cast<int32_t>(type));
}

// ---- Collider registry and masks.

void EnemyWorld::RegisterEnemyCollider(engine::Collider* collider, IEnemy* enemy) {
    // Entries are filed under the type IEnemy. Deregistering and EnemyForCollider must name that
    // same type to reach them; players are looked up under their own.
    if (ColliderDictionaryManager* registry = ColliderDictionaryManager::Instance())
        registry->Register<IEnemy>(collider, enemy);
}

void EnemyWorld::DeregisterEnemyCollider(engine::Collider* collider) {
    if (ColliderDictionaryManager* registry = ColliderDictionaryManager::Instance())
        registry->Deregister<IEnemy>(collider);
}

engine::LayerMask EnemyWorld::PlayerMask() {
    DynamicsManager* masks = DynamicsManager::Instance();
    // Without the manager the mask is 0, with no layer selected. The two masks below fall back the
    // same way.
    return masks ? masks->playerMask : 0;
}

engine::LayerMask EnemyWorld::OccluderMask() {
    DynamicsManager* masks = DynamicsManager::Instance();
    return masks ? masks->occluderMask : 0;
}

engine::LayerMask EnemyWorld::EnemyAttackMask() {
    DynamicsManager* masks = DynamicsManager::Instance();
    return masks ? masks->enemyAttackMask : 0;
}

// ---- Rooms.

LevelRoom* EnemyWorld::CurrentRoom() {
    // Null stands for both a missing level manager and a level without a current room; the
    // functions built on this treat the two alike.
    const SinglePlayerLevelManager* level = SinglePlayerLevelManager::Instance();
    return level ? level->CurrentRoom() : nullptr;
}

LevelRoom* EnemyWorld::ResolveRoom(const engine::Handle<LevelRoom>& room) {
    return room.Get();
}

engine::Handle<LevelRoom> EnemyWorld::RoomHandle(LevelRoom* room) {
    return engine::Handle<LevelRoom>(room);
}

bool EnemyWorld::GameplayAllowed() {
    const LevelRoom* room = CurrentRoom();
    return !room || room->AllowGameplay();
}

bool EnemyWorld::InLastRoom() {
    const SinglePlayerLevelManager* level = SinglePlayerLevelManager::Instance();
    // A missing level manager counts as not being in the last room.
    return level && level->InLastRoom();
}

void EnemyWorld::RegisterWithRoom(LevelRoom* room, IEnemy* enemy) {
    if (room) room->RegisterEnemy(enemy);
}

void EnemyWorld::DeregisterFromRoom(LevelRoom* room, IEnemy* enemy) {
    if (!room) return;
    // Read before the removal, because afterwards the list cannot tell whether this call took the
    // enemy out. With one enemy left, the first call finds it, empties the list and counts the
    // room; a repeated call finds held false and counts nothing.
    const bool held = std::find(room->enemies.begin(), room->enemies.end(), enemy) != room->enemies.end();
    room->DeregisterEnemy(enemy);
    // A room that empties while inactive or disabled is not counted as cleared.
    if (held && room->enemies.empty() && room->isActiveAndEnabled()) CountTop("roomsCleared");
}

float EnemyWorld::TotalDifficulty(LevelRoom* room) {
    // The total is 0 without a room, so a caller dividing by it has to check first.
    return room ? room->totalDifficulty : 0.0f;
}

engine::Transform* EnemyWorld::ClosestPatrolNode(engine::Vec3 pos) {
    // The search uses the level's current room, not the room the enemy is registered in.
    const LevelRoom* room = CurrentRoom();
    return room ? room->GetClosestPatrolNode(pos) : nullptr;
}

engine::Transform* EnemyWorld::NextPatrolNode(const engine::Transform* node, bool forward) {
    const LevelRoom* room = CurrentRoom();
    return room ? room->GetNextPatrolNode(node, forward) : nullptr;
}

// ---- Navigation.

uint32_t EnemyWorld::AreaMask(E_NAV_GROUP group) {
    return NavMeshHandler::AreaMask(group);
}

std::optional<engine::Vec3> EnemyWorld::SamplePosition(engine::Vec3 point, float maxDistance,
                                                       E_NAV_GROUP group, bool filter) {
    engine::NavHit hit;
    // hit is read only when the query succeeds; failure becomes nullopt, so no unset position
    // reaches the caller.
    if (NavMeshHandler::SamplePosition(point, hit, maxDistance, group, filter)) return hit.position;
    return std::nullopt;
}

engine::Vec3 EnemyWorld::NavRaycast(engine::Vec3 start, engine::Vec3 end, E_NAV_GROUP group) {
    return NavMeshHandler::Raycast(start, end, group);
}

bool EnemyWorld::GetBestCoverPoint(GeneralAI* enemy, engine::Transform* target, float range,
                                   engine::Vec3& point, CoverPiece*& coverPiece) {
    // Both outputs are reset before the checks, so an early false leaves a zero point and a null
    // piece, not the caller's earlier values.
    point = engine::Vec3(0.0f);
    coverPiece = nullptr;
    if (!enemy || !target) return false;
    return CoverPiece::GetBestCoverPoint(&enemy->transform(), target, range, point, coverPiece);
}

// ---- Pools, effects, sounds.

engine::GameObject* EnemyWorld::CreatePooled(const engine::TemplateRef& prefab, engine::Vec3 position,
                                             engine::Quat rotation) {
    return ObjectPoolManager::CreatePooled(prefab, position, rotation);
}

void EnemyWorld::DestroyPooled(engine::GameObject* object) {
    ObjectPoolManager::DestroyPooled(object);
}

void EnemyWorld::DoEffect(E_EFFECT_TYPE effectType, engine::Vec3 position, engine::Quat rotation,
                          float delay) {
    EffectsManager::DoEffect(effectType, position, rotation, delay);
}

void EnemyWorld::PlaySoundAt(const engine::SoundRef& clip, engine::Vec3 position, float volume) {
    // An empty clip is skipped here, so callers can pass a sound field that was never assigned.
    if (!clip.empty()) SoundManager::PlaySoundAt(clip, position, volume);
}

void EnemyWorld::PlaySound2D(const engine::SoundRef& clip, float volume) {
    if (!clip.empty()) SoundManager::PlaySound2D(clip, volume);
}

void EnemyWorld::PlaySoundSequence(std::span<const engine::SoundRef> clips, engine::Vec3 position,
                                   std::span<const float> times) {
    if (!clips.empty()) SoundManager::PlaySoundSequence(clips, position, times);
}

// ---- Drops and numbers.

void EnemyWorld::ShowNumber(engine::Vec3 position, Marker kind, int value) {
    // Health damage is the starting value, so a Marker without a branch below is shown as that. A
    // new kind needs its own branch.
    E_HEALTH_MARKER_TYPE type = E_HEALTH_MARKER_TYPE::HEALTH_DAMAGE;
    if (kind == Marker::CRIT_DAMAGE)
        type = E_HEALTH_MARKER_TYPE::CRIT_DAMAGE;
    else if (kind == Marker::SHIELDS_DAMAGE)
        type = E_HEALTH_MARKER_TYPE::SHIELDS_DAMAGE;
    HealthMarker::Create(position, type, value);
}

void EnemyWorld::SpawnXp(const engine::Transform* from, int count, int value) {
    // Looked up once for the whole batch; it is null when there is no local player.
    const engine::Transform* dest = PlayerTransform(LocalPlayer());
    // Each orb carries the full value: count 3 and value 5 drop 15 in total. A count of zero or
    // less drops nothing.
    for (int i = 0; i < count; ++i)
        if (!XpObject::Spawn(from, dest, value)) break; // no template: one error line, not one per orb
}

void EnemyWorld::SpawnHealth(const engine::Transform* from, int value) {
    // Unlike SpawnXp, this makes a single drop that carries the whole value.
    HealthObject::Spawn(from, PlayerTransform(LocalPlayer()), value);
}

engine::Color EnemyWorld::TierColor(int tier) {
    if (const StyleManager* style = StyleManager::Instance()) return style->TierColor(tier);
    return {1, 1, 1, 1}; // no palette in this scene: a plain white bar
}

// ---- Run report.

void EnemyWorld::CountSpawn() {
    CountTop("enemiesSpawned");
}

void EnemyWorld::CountKill(E_ENEMY_TYPE type) {
    // Filed by the kind's name within "kills", so each kind keeps its own total.
    RunReport::Add("kills", ToString(type), 1);
}
