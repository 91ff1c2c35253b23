#pragma once
// Rooms built in code for the room and level-flow tests: a room root with a LevelRoom (or BossRoom),
// a floor collider on "World", and one door object per side; plus a stand-in enemy that registers
// with its room the way the enemy base does.
#include <string>
#include <vector>

#include "core/GameObject.h"
#include "core/LayerNames.h"
#include "core/Runtime.h"
#include "enemies/IEnemy.h"
#include "game/StubEnemy.h"
#include "physics/BoxCollider.h"
#include "session/Door.h"
#include "session/LevelRoom.h"
#include "support/HeadlessWorld.h"

namespace room_fixture {

// The content's layer names that rooms read ("World", "Obstacles", "UI").
inline void InstallLayers() {
    auto names = engine::LayerNames::Defaults();
    names[5] = "UI";
    names[8] = "World";
    names[9] = "Obstacles";
    engine::LayerNames::Set(names);
}

class FakeEnemy : public StubEnemy {
public:
    engine::Handle<LevelRoom> room;
    E_ENEMY_TYPE type = E_ENEMY_TYPE::GRUNT;
    float difficulty = 1;
    bool intro = false;

    void Register() override {
        if (LevelRoom* r = room.Get()) r->RegisterEnemy(this);
    }
    void Deregister() override {
        if (LevelRoom* r = room.Get()) r->DeregisterEnemy(this);
    }
    E_ENEMY_TYPE GetEnemyType() override { return type; }
    float GetDifficulty() override { return difficulty; }
    bool DoingIntro() override { return intro; }
    void EndIntro() override { intro = false; }

protected:
    void OnDestroy() override { Deregister(); }
};

// A room of `size` units at `at`, with a door on each of `sides` (in that order).
template <typename RoomT = LevelRoom>
RoomT* MakeRoom(testing_support::HeadlessWorld& w, const std::string& name, engine::Vec3 at,
                const std::vector<E_DOOR_DIRECTION>& sides, engine::GameObject* parent = nullptr, float size = 20) {
    InstallLayers();
    engine::GameObject* root = w.Create(name.c_str(), parent);
    root->transform().SetPosition(at);
    engine::GameObject* floor = w.Create("Floor", root);
    floor->SetLayer(engine::LayerNames::NameToLayer("World"));
    floor->AddComponent<engine::BoxCollider>()->size = engine::Vec3(size, 0.5f, size);
    auto* room = root->AddComponent<RoomT>();
    for (E_DOOR_DIRECTION d : sides) {
        engine::GameObject* door = w.Create((std::string("Door_") + ToString(d)).c_str(), root);
        door->transform().SetLocalPosition(engine::Vec3(d == E_DOOR_DIRECTION::EAST ? size / 2 : -size / 2, 0, 0));
        auto* c = door->AddComponent<Door>();
        c->direction = d;
        room->doors.emplace_back(c);
    }
    return room;
}

inline FakeEnemy* MakeEnemy(testing_support::HeadlessWorld& w, LevelRoom* room) {
    auto* e = w.Create("Enemy")->AddComponent<FakeEnemy>();
    e->room = room;
    e->Register();
    return e;
}

} // namespace room_fixture
