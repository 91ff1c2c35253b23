#pragma once
// The enemies a level's rooms will wake, made when the level starts so that populating a room builds
// nothing: every enemy of the level's plan, built, set up through GeneralAI::Prewarm (health bar,
// shadow, hit flash), its network views registered, and never yet active. Waking one is what a new
// enemy's creation would be from there on: it is posed, parented into the scene and activated, and
// its components get OnCreate, OnEnable and then OnStart at the next frame's start pass, in the order
// a new instance's would. Each is woken once; its death destroys it as any enemy's does. (Reusing the
// dead from room to room would change play: each kind keeps state from its last life, such as the
// eye bot's hover phase, that a new one draws afresh.)
#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "core/Handle.h"
#include "math/Types.h"
#include "session/E_ENEMY_TYPE.h"

namespace engine {
class GameObject;
class Template;
} // namespace engine
class IEnemy;

class EnemyPool {
public:
    using Counts = std::array<int, static_cast<size_t>(E_ENEMY_TYPE::COUNT)>;

    // How many of each kind the lists hold together.
    static Counts Total(std::span<const std::vector<E_ENEMY_TYPE>> rooms);

    // Makes `count` more sleeping enemies of the kind from the template.
    void Fill(E_ENEMY_TYPE type, const engine::Template& t, int count);
    // The oldest sleeping enemy of the kind, awake at the pose; nullptr when none of the kind sleeps.
    IEnemy* Wake(E_ENEMY_TYPE type, engine::Vec3 position, engine::Quat rotation);
    // Sleeping enemies of the kind that still exist.
    int Asleep(E_ENEMY_TYPE type) const;

private:
    std::array<std::vector<engine::Handle<engine::GameObject>>, static_cast<size_t>(E_ENEMY_TYPE::COUNT)> asleep_;
    std::array<size_t, static_cast<size_t>(E_ENEMY_TYPE::COUNT)> next_{}; // first not yet woken, per kind
    engine::Handle<engine::GameObject> holder_; // their inactive parent until woken
};
