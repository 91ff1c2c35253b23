#pragma once
// Hands out a room's enemy spawn markers (its children): each enemy takes the next marker of a
// shuffled list, turrets preferring markers tagged "turret"; once a list is used up, later enemies
// reuse random markers. The lists are rebuilt whenever the controller is enabled (each time its room
// is shown).
#include <string_view>
#include <vector>

#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "math/Types.h"

namespace engine {
class GameObject;
}
class IEnemy;

class EnemySpawnController : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<EnemySpawnController>&) {}
    std::string_view TypeName() const override { return "EnemySpawnController"; }

    static constexpr float kMaxOffset = 3.0f; // units from the marker, ordinary enemies only

    std::vector<engine::Handle<engine::GameObject>> availableSpawns;
    std::vector<float> weights;
    std::vector<engine::Handle<engine::GameObject>> availableSpawns_turret;
    std::vector<float> weights_turret;
    std::vector<IEnemy*> spawnedEnemies;

    engine::Vec3 GetSpawnPoint(IEnemy* forEnemy);

protected:
    void OnCreate() override;
    void OnEnable() override;
};
