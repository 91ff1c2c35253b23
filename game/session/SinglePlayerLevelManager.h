#pragma once
// Runs one attempt at a level in the world scene: the start sequence (gameplay objects, the player,
// the seed, generation), the round in the start room, the faded transitions from room to room along
// the generated chain, and the level end with its progress. Also answers the room queries the rest
// of the game asks (current room, last room, transition in progress, position clamps).
//
// Remote calls received (name: arguments): "PlayerReady", "ReportReadyForTransition",
// "ReportPlayerTransitioned": NetPlayer player. Sent: "PlayerReady" (all, buffered), "SpawnRPC" and
// "Transition" (Vec3, Quat) on each character's view, "ReportReadyForTransition" (all).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <span>
#include <vector>

#include "content/TypeBuilder.h"
#include "core/Handle.h"
#include "core/Sequence.h"
#include "math/Curve.h"
#include "math/Types.h"
#include "net/NetPlayer.h"
#include "services/NetworkedSingleton.h"
#include "session/E_DOOR_DIRECTION.h"
#include "session/E_ENEMY_TYPE.h"
#include "session/E_WORLD.h"
#include "session/EnemyChoice.h"
#include "session/LevelGenerator.h"
#include "session/RoomDefinition.h"
#include "session/SuspendRecord.h"

namespace engine {
class GameObject;
class NetworkView;
} // namespace engine
class BossRoom;
class LevelRoom;

class SinglePlayerLevelManager : public NetworkedSingleton<SinglePlayerLevelManager> {
public:
    SinglePlayerLevelManager();
    ~SinglePlayerLevelManager() override;

    static void Describe(engine::TypeBuilder<SinglePlayerLevelManager>& t);
    static void RegisterRemoteCalls();
    std::string_view TypeName() const override { return "SinglePlayerLevelManager"; }

    static constexpr float kPlayerWaitLimit = 3.0f;   // game seconds, per wait for other players
    static constexpr float kTransitionCameraLead = 5; // units along the exit / entry facing
    static constexpr float kFailedLevelDelay = 3.0f;  // game seconds before a failed level ends
    static constexpr float kLeaveDelay = 1.0f;        // game seconds between leaving and unloading

    // ---- Process-wide level parameters (they survive the scene load). Written only by
    // SetProperties and by the start sequence, which adds 1 to numRooms.
    static inline int32_t nodeId = -1;
    static inline E_WORLD world = E_WORLD::FOREST;
    static inline int32_t numRooms = 20;
    static inline engine::Curve difficultyCurve = engine::Curve::Linear(0, 0, 1, 1);
    static inline float minDifficulty = 0;
    static inline float maxDifficulty = 0;
    static inline std::vector<EnemyChoice> enemyChoices;
    static inline std::vector<E_ENEMY_TYPE> midBossEnemies;
    static inline std::vector<E_ENEMY_TYPE> endBossEnemies;

    static void SetProperties(int32_t nId, E_WORLD wType, int32_t nRooms, const engine::Curve& dCurve, float minD,
                              float maxD, const std::vector<EnemyChoice>& eChoices,
                              const std::vector<E_ENEMY_TYPE>& mBossEnemies,
                              const std::vector<E_ENEMY_TYPE>& eBossEnemies);

    // ---- Tunables.
    engine::Handle<LevelRoom> startRoom;
    engine::Handle<engine::GameObject> rooms; // every room of the world lies under it

    // ---- Generation.
    std::vector<LevelRoom*> allRooms; // ordinary rooms, hierarchy order (scene objects: live with it)
    std::vector<BossRoom*> midBossRooms;
    std::vector<BossRoom*> endBossRooms;
    std::vector<RoomDefinition> roomDefinitions;
    int32_t seed = 0;

    void GenerateLevel(int nRooms, int32_t levelSeed);
    // The arena's chain: the start room, then an ordinary room with cover (drawn with the seed)
    // holding arenaEnemies. False, having logged why, when the scene has no such room.
    bool GenerateArena(int32_t levelSeed);
    bool InArena() const { return !arenaEnemies.empty(); }
    BossRoom* SelectMidBossRoom() const;
    BossRoom* SelectEndBossRoom() const;
    // The rooms under `rooms` as generation sees them, and where each of them is in `allRooms` and
    // the boss lists (what GenerateLevel feeds LevelGenerator).
    LevelGenerator::Input GenerationInput(std::vector<LevelRoom*>& roomObjects);

    // ---- Round and transitions.
    std::vector<engine::NetPlayer> readyPlayers;
    engine::Handle<LevelRoom> currentRoom;
    int transitionIndex = 0;
    std::vector<engine::NetPlayer> playersReadyForTransition;
    std::vector<engine::NetPlayer> transitionedPlayers;
    bool waitingForRoomTransition = false;
    bool doingRoomTransition = false;
    bool endingLevel = false;

    void StartRound();
    void TryTransitionToNextRoom();
    bool TransitionToRoom(LevelRoom* room, E_DOOR_DIRECTION entryDirection, E_DOOR_DIRECTION exitDirection,
                          int roomNumber, std::span<const E_ENEMY_TYPE> enemies);
    void ContinueRoomTransition() { waitingForRoomTransition = false; }
    bool IsTransitioning() const { return doingRoomTransition; }
    LevelRoom* CurrentRoom() const;
    bool InLastRoom() const { return transitionIndex + 1 == static_cast<int>(roomDefinitions.size()); }

    // Progress of a death now: roomNum / (numRooms + 1), numRooms already counting the start room
    // (20 rooms after the start room divide by 22), clamped to [0, 1]; 0 without a current room.
    float DeathProgress() const;
    void FailLevel();
    void EndLevel(float progress);

    // Clamps into the current room; the input unchanged without one.
    engine::Vec3 FilterPosition(engine::Vec3 input) const;
    engine::Vec3 FilterCameraPosition(engine::Vec3 input) const;

    // Remote calls.
    void PlayerReady(engine::NetPlayer player);
    void ReportReadyForTransition(engine::NetPlayer player);
    void ReportPlayerTransitioned(engine::NetPlayer player);

    // ---- Run figures (for the run report and tests).
    // Set by the start sequence once the chain exists; rooms entered counts the start room.
    static inline int roomsEntered = 0;
    // The session name the seed came from ("" before the first start).
    static inline std::string sessionName;
    // Runs the start sequence only up to generation and stops there (--print-level).
    static inline bool generateOnly = false;
    // A run to pick up where it was suspended: the start sequence of its level and session goes
    // straight on into the recorded room with the recorded player (then clears it).
    static inline std::optional<SuspendRecord> resumeFrom;
    // A test arena in place of the level (tuning and tests): the start room, then one ordinary room
    // with cover holding these enemies; the run ends when they are all dead (progress 1) or the
    // player dies (progress 0). Empty: the level as generated.
    static inline std::vector<E_ENEMY_TYPE> arenaEnemies;
    // Called once the chain has been generated (the app prints it or records it).
    static inline void (*onGenerated)(SinglePlayerLevelManager&) = nullptr;
    // Called with the progress when EndLevelAsync submits it.
    static inline void (*onLevelEnded)(float progress) = nullptr;
    // Results of the last level (kept here until the game data facade holds them).
    static inline int32_t lastPlayedLevel = -1;
    static inline float lastPlayedProgress = 0;
    // What the last GenerateLevel worked from and produced, as plain data.
    const LevelGenerator::Input& lastInput() const { return lastInput_; }
    const std::vector<LevelGenerator::Link>& lastLinks() const { return lastLinks_; }

protected:
    void OnSingletonCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Sequence LevelStart();
    engine::Sequence DoRoomTransition(engine::Handle<LevelRoom> room, E_DOOR_DIRECTION entryDirection,
                                      E_DOOR_DIRECTION exitDirection, int roomNumber,
                                      std::span<const E_ENEMY_TYPE> enemies);
    engine::Sequence EndLevelAsync(float progress);
    engine::Sequence ArenaRound();
    int SessionPlayerCount() const;
    engine::NetworkView* SessionView() const;

    LevelGenerator::Input lastInput_;
    std::vector<LevelGenerator::Link> lastLinks_;
};
