#pragma once
// One room of the world scene. It knows its doors, its gameplay bounds, the colliders that bound the
// camera, its patrol nodes and the enemies alive in it. Rooms start hidden (they hide themselves at
// first activation) and are shown one at a time by the level manager.
//
// The room is cleared when its last registered enemy deregisters: the orbs are sent to the player
// and the EAST door opens once they are collected (3 s at the latest); a failsafe opens it every
// 5 s while the room is shown, empty and no transition runs.
#include <string_view>
#include <span>
#include <vector>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "core/Sequence.h"
#include "math/Bounds.h"
#include "math/Types.h"
#include "session/Door.h"
#include "session/E_DOOR_DIRECTION.h"
#include "session/E_ENEMY_TYPE.h"
#include "session/LevelGenerator.h"

namespace engine {
class Collider;
class GameObject;
class Transform;
} // namespace engine
class Door;
class IEnemy;

class LevelRoom : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<LevelRoom>& t) { DescribeRoom(t); }
    // The room tunables, for LevelRoom and the room types built on it.
    template <typename T> static void DescribeRoom(engine::TypeBuilder<T>& t) {
        t.Field("doors", &LevelRoom::doors);
        t.Field("maxEnemies", &LevelRoom::maxEnemies).Range(0, 1000);
        t.Field("difficultyMultiplier", &LevelRoom::difficultyMultiplier);
        t.Field("minRoomNumber", &LevelRoom::minRoomNumber);
    }
    std::string_view TypeName() const override { return "LevelRoom"; }

    static constexpr float kFailsafeInterval = 5.0f;     // game seconds
    static constexpr float kCameraPullDistance = 69.0f;  // units; farther targets are left alone

    // ---- Tunables.
    std::vector<engine::Handle<Door>> doors;
    int maxEnemies = 8;               // cap on the enemies generated for the room (at least 2 are allowed)
    float difficultyMultiplier = 1;   // on the room's difficulty budget
    int minRoomNumber = 0;            // smallest chain length at which generation may append the room

    // ---- State.
    std::vector<engine::Collider*> cameraBounds; // colliders under the child "CameraBounds"
    std::vector<IEnemy*> enemies;                // registered enemies (see RegisterEnemy)
    float totalDifficulty = 0;                   // sum of GetDifficulty() over enemies
    std::vector<engine::Handle<engine::GameObject>> patrolNodes; // the route's children, in order
    bool allowGameplay = true;   // false while a boss introduction plays
    float nextOpenFailsafe = 0;  // game time of the next failsafe check
    bool didBatch = false;
    int roomNum = -1;            // number in the current run (1 = start room)
    bool openingDoorAfterXP = false;

    virtual void Show();
    void Hide();
    void Batch();

    // Gameplay bounds: the box around every active collider on the layer "World" under the room,
    // computed on first use (and again while it has zero size).
    const engine::Bounds& bounds();
    engine::Vec3 FilterPosition(engine::Vec3 input);
    engine::Vec3 FilterCameraPosition(engine::Vec3 input) const;

    void OpenDoor(E_DOOR_DIRECTION direction);
    void CloseAllDoors();
    Door* GetDoor(E_DOOR_DIRECTION direction) const;
    // Connection rule of generation: this room has a door whose counterpart is enterDirection and
    // `other` has a door on enterDirection; exitDirection becomes other's first door on another side.
    bool CanConnect(const LevelRoom* other, E_DOOR_DIRECTION enterDirection, E_DOOR_DIRECTION& exitDirection) const;

    void SetRoomNumber(int number);
    int RoomNumber() const { return roomNum; }
    // Seeds the shared generator with `seed`, then swaps and toggles the layout variants.
    void RefreshLayout(int seed);

    // Called by an enemy when it becomes active in the room and when it leaves play. An enemy
    // destroyed with its object must deregister before it goes (the list holds plain pointers).
    void RegisterEnemy(IEnemy* enemy);
    void DeregisterEnemy(IEnemy* enemy);
    engine::Sequence OpenDoorAfterXP();

    // Patrol queries (eye bot). GetClosestPatrolNode returns the farthest node from pos, as the
    // eye bot's patrol expects.
    engine::Transform* GetClosestPatrolNode(engine::Vec3 pos) const;
    engine::Transform* GetNextPatrolNode(const engine::Transform* lastNode, bool forward) const;

    engine::Vec3 GetEnemySpawnPoint(IEnemy* forEnemy);
    bool AllowGameplay() const { return allowGameplay; }

    // Creates the planned enemies at the room's spawn markers and groups them; the transition waits
    // for it. The plan is read, not copied: it must last until the sequence ends (the level's room
    // plan does).
    engine::Sequence Populate(std::span<const E_ENEMY_TYPE> enemies);
    void GroupEnemies(const std::vector<IEnemy*>& enemiesToGroup);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

private:
    engine::Bounds bounds_;
    std::vector<engine::Handle<engine::GameObject>> enemyObjects_; // parallel to enemies
    std::vector<engine::Handle<engine::GameObject>> leaving_;      // Hide's list of enemies to destroy
    std::vector<IEnemy*> populated_;                               // Populate's list, handed to GroupEnemies
};
