#pragma once
// Turns enemy kinds into live enemies from their templates, and holds the enemy table that level
// generation reads difficulties from. Also creates character bodies and weapons by id (player).
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "content/ContentRefs.h"
#include "content/TypeBuilder.h"
#include "math/Types.h"
#include "services/Singleton.h"
#include "session/E_ENEMY_TYPE.h"
#include "session/EnemyChoice.h"
#include "session/EnemyPool.h"

namespace engine {
class GameObject;
}
class IEnemy;

// Difficulty per enemy kind, indexed by the kind's value; a kind without a row in the enemy table
// counts as kNoDifficulty. Level generation works from this plain table.
struct EnemyDifficulties {
    static constexpr float kNoDifficulty = 1000.0f;
    std::array<float, static_cast<size_t>(E_ENEMY_TYPE::COUNT)> values;
    EnemyDifficulties() { values.fill(kNoDifficulty); }
    float Of(E_ENEMY_TYPE type) const {
        const auto i = static_cast<size_t>(type);
        return i < values.size() ? values[i] : kNoDifficulty;
    }
};

class PrefabFactory : public Singleton<PrefabFactory> {
public:
    struct EnemyEntry {
        engine::TemplateRef prefab;
        std::string path; // resource path the enemy is created from
        IEnemy* enemy = nullptr; // the template's enemy component, looked up on first use

        static void Describe(engine::TypeBuilder<EnemyEntry>& t) {
            t.Field("prefab", &EnemyEntry::prefab);
            t.Field("path", &EnemyEntry::path);
        }
    };
    struct PrefabEntry {
        std::string id;
        engine::TemplateRef prefab;
        static void Describe(engine::TypeBuilder<PrefabEntry>& t) {
            t.Field("id", &PrefabEntry::id);
            t.Field("prefab", &PrefabEntry::prefab);
        }
    };

    static void Describe(engine::TypeBuilder<PrefabFactory>& t);
    std::string_view TypeName() const override { return "PrefabFactory"; }

    std::vector<EnemyEntry> enemies;
    std::vector<PrefabEntry> bodies;
    std::vector<PrefabEntry> weapons;

    // ---- Enemy table.
    // The difficulty of the first row whose template is of that kind, else 1000.
    float GetEnemyDifficulty(E_ENEMY_TYPE type);
    // Every kind's difficulty from the table.
    EnemyDifficulties Difficulties();
    std::vector<E_ENEMY_TYPE> CreateEnemyList(float difficulty, const std::vector<EnemyChoice>& enemyChoices,
                                              int maxEnemies, float progressThroughLevel,
                                              bool ignoreProgressConstraints);
    E_ENEMY_TYPE GetHighestDifficultyEnemy(float difficulty, const std::vector<EnemyChoice>& fromChoices);

    // The same rules over a plain difficulty table (what generation runs on).
    static std::vector<E_ENEMY_TYPE> CreateEnemyList(const EnemyDifficulties& table, float difficulty,
                                                     const std::vector<EnemyChoice>& enemyChoices, int maxEnemies,
                                                     float progressThroughLevel, bool ignoreProgressConstraints);
    static E_ENEMY_TYPE GetHighestDifficultyEnemy(const EnemyDifficulties& table, float difficulty,
                                                  const std::vector<EnemyChoice>& fromChoices);

    // ---- Creation.
    // Makes the instances BuildEnemy will hand out for these kinds (and their health bars) ahead
    // of need: see TemplateLibrary::Prepare.
    void PrepareEnemies(const std::vector<E_ENEMY_TYPE>& kinds);
    // Makes the level's sleeping enemies, `counts` of each kind (see EnemyPool); the bosses are
    // left out (each sets up its bar and minions as it wakes, which must not happen ahead).
    void PoolEnemies(const EnemyPool::Counts& counts);
    static bool Pooled(E_ENEMY_TYPE type);
    // An enemy of the kind at the pose (a TURRET always unrotated), owned by the session: a sleeping
    // one woken, or else a new one; nullptr after the error "No prefab path defined for enemy type
    // {0}!" when the kind has no path.
    IEnemy* CreateEnemy(E_ENEMY_TYPE type, engine::Vec3 position, engine::Quat rotation);
    // A new enemy of the kind, never one of the sleeping ones (a boss's own minions).
    IEnemy* BuildEnemy(E_ENEMY_TYPE type, engine::Vec3 position, engine::Quat rotation);
    const EnemyPool& pool() const { return pool_; }
    engine::GameObject* CreateBodyPrefab(std::string_view id);
    engine::GameObject* CreateWeaponPrefab(std::string_view id);
    std::string RandomBodyPrefabId();

private:
    // The enemy component of the row's template (cached), or nullptr.
    IEnemy* EntryEnemy(EnemyEntry& entry);
    // The row CreateEnemy uses for the kind: the first of that kind; nullptr when none.
    EnemyEntry* EntryFor(E_ENEMY_TYPE type);

    EnemyPool pool_;
    static engine::GameObject* CreateFrom(const std::vector<PrefabEntry>& table, std::string_view id);
};
