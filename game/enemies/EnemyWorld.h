#pragma once
// Where the enemy framework meets the rest of the game: players, rooms, the collider registry,
// navigation groups, pools, effects, sounds, drops and floating numbers. Every call the enemies make
// into another subsystem goes through here, so the bodies, controllers and projectiles read as the
// design describes them and the crossings sit in one place.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "content/ContentRefs.h"
#include "core/Handle.h"
#include "effects/E_EFFECT_TYPE.h"
#include "math/Types.h"
#include "net/NetPlayer.h"
#include "physics/LayerMask.h"
#include "session/E_ENEMY_TYPE.h"
#include "session/E_NAV_GROUP.h"

namespace engine {
class Collider;
class GameObject;
class NetworkView;
class Transform;
} // namespace engine
class CoverPiece;
class GeneralAI;
class IEnemy;
class LevelRoom;
class SinglePlayerNetworkedPlayer;

class EnemyWorld {
public:
    // ---- Player characters.
    static SinglePlayerNetworkedPlayer*
    ResolvePlayer(const engine::Handle<SinglePlayerNetworkedPlayer>& player);
    static engine::Handle<SinglePlayerNetworkedPlayer> PlayerHandle(SinglePlayerNetworkedPlayer* player);
    static SinglePlayerNetworkedPlayer* LocalPlayer();
    // The character of a session player, or nullptr.
    static SinglePlayerNetworkedPlayer* PlayerFromOwner(const engine::NetPlayer& owner);
    // The character a collider is registered for, or nullptr.
    static SinglePlayerNetworkedPlayer* PlayerForCollider(engine::Collider* collider);
    static engine::Transform* PlayerTransform(SinglePlayerNetworkedPlayer* player);
    static engine::NetworkView* PlayerView(SinglePlayerNetworkedPlayer* player);
    // HitCheck (damage, position, forward, attacker view id) then, for contact, PushBack. A hit that
    // takes the character from alive to dead counts a player death in the run report.
    static void SendHitCheck(SinglePlayerNetworkedPlayer* player, int damage, engine::Vec3 position,
                             engine::Vec3 forward, int attackerViewId);
    static void SendPushBack(SinglePlayerNetworkedPlayer* player, int damage, engine::Vec3 position);
    static void SendKilledEnemy(SinglePlayerNetworkedPlayer* player, E_ENEMY_TYPE type);

    // ---- Collider registry (enemies) and layer masks.
    static void RegisterEnemyCollider(engine::Collider* collider, IEnemy* enemy);
    // The enemy a collider belongs to, or nullptr.
    static IEnemy* EnemyForCollider(engine::Collider* collider);
    // A new enemy of `type` from the level's enemy factory (never one of the level's sleeping ones),
    // or nullptr (no factory, no template).
    static IEnemy* CreateEnemy(E_ENEMY_TYPE type, engine::Vec3 position, engine::Quat rotation);
    static void DeregisterEnemyCollider(engine::Collider* collider);
    static engine::LayerMask PlayerMask();
    static engine::LayerMask OccluderMask();
    // What an enemy's instant attacks (the eye bot's laser) can meet: players and what blocks them.
    static engine::LayerMask EnemyAttackMask();

    // ---- Rooms and the level.
    static LevelRoom* CurrentRoom();
    static LevelRoom* ResolveRoom(const engine::Handle<LevelRoom>& room);
    static engine::Handle<LevelRoom> RoomHandle(LevelRoom* room);
    // False while the current room holds gameplay back (a boss introduction); true without a room.
    static bool GameplayAllowed();
    static bool InLastRoom();
    static void RegisterWithRoom(LevelRoom* room, IEnemy* enemy);
    // The deregistration that empties a shown room counts it as cleared in the run report.
    static void DeregisterFromRoom(LevelRoom* room, IEnemy* enemy);
    // Sum of the difficulties of the enemies registered in the room (kept by the room as enemies
    // register; deaths do not lower it, so each kill's share of the orbs stays its share of the room).
    static float TotalDifficulty(LevelRoom* room);
    // The current room's patrol route (the eye bot's): the node to start from for a body at `pos`,
    // and the one after `node` in either direction; nullptr when the room has none.
    static engine::Transform* ClosestPatrolNode(engine::Vec3 pos);
    static engine::Transform* NextPatrolNode(const engine::Transform* node, bool forward);

    // ---- Navigation groups and cover.
    static uint32_t AreaMask(E_NAV_GROUP group);
    static std::optional<engine::Vec3> SamplePosition(engine::Vec3 point, float maxDistance,
                                                      E_NAV_GROUP group, bool filter);
    // Where a straight walk from start toward end stops on the group's areas.
    static engine::Vec3 NavRaycast(engine::Vec3 start, engine::Vec3 end, E_NAV_GROUP group);
    static bool GetBestCoverPoint(GeneralAI* enemy, engine::Transform* target, float range,
                                  engine::Vec3& point, CoverPiece*& coverPiece);

    // ---- Pools, effects, sounds.
    static engine::GameObject* CreatePooled(const engine::TemplateRef& prefab, engine::Vec3 position,
                                            engine::Quat rotation);
    static void DestroyPooled(engine::GameObject* object);
    static void DoEffect(E_EFFECT_TYPE effectType, engine::Vec3 position, engine::Quat rotation, float delay);
    static void PlaySoundAt(const engine::SoundRef& clip, engine::Vec3 position, float volume);
    static void PlaySound2D(const engine::SoundRef& clip, float volume);
    static void PlaySoundSequence(std::span<const engine::SoundRef> clips, engine::Vec3 position,
                                  std::span<const float> times);

    // ---- Drops, floating numbers, colours.
    enum class Marker { HEALTH_DAMAGE, CRIT_DAMAGE, SHIELDS_DAMAGE };
    static void ShowNumber(engine::Vec3 position, Marker kind, int value);
    // Drops placed around `from` that fly to the local player once the room is cleared.
    static void SpawnXp(const engine::Transform* from, int count, int value);
    static void SpawnHealth(const engine::Transform* from, int value);
    static engine::Color TierColor(int tier);

    // ---- Run report: "kills" per enemy kind, "enemiesSpawned", "roomsCleared", "playerDeaths".
    static void CountSpawn();
    static void CountKill(E_ENEMY_TYPE type);
};
