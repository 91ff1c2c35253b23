#pragma once
// A headless world over the shipped content (every content type registered, the game's layers),
// with physics and the layer masks the enemies read, stepping 1/60 s frames. On request it adds what a fight
// needs around an enemy: a player character with a view and registered collider, and a level manager whose
// current room the enemies join.
#include <string>
#include <vector>

#include "GameTypes.h"
#include "animation/AnimatorControllerLibrary.h"
#include "content/ContentProject.h"
#include "content/TemplateLibrary.h"
#include "content/TypeRegistry.h"
#include "core/GameObject.h"
#include "core/LayerNames.h"
#include "core/Time.h"
#include "effects/ColliderDictionaryManager.h"
#include "effects/DynamicsManager.h"
#include "enemies/BossFightLog.h"
#include "navigation/NavBuildInput.h"
#include "navigation/NavigationSystem.h"
#include "net/NetworkView.h"
#include "physics/CapsuleCollider.h"
#include "physics/Physics.h"
#include "physics/PhysicsSystem.h"
#include "player/SinglePlayerNetworkedPlayer.h"
#include "progression/XpObject.h"
#include "services/RunReport.h"
#include "session/LevelRoom.h"
#include "session/RoomDefinition.h"
#include "session/SinglePlayerLevelManager.h"
#include "support/HeadlessWorld.h"

namespace enemies_test {

inline const char* ContentRoot() {
    return BREACHLINE_SOURCE_DIR "/content";
}

inline int Layer(const char* name) {
    return engine::LayerNames::NameToLayer(name);
}

struct EnemyTestWorld {
    testing_support::HeadlessWorld world{1.0f / 60.0f};
    engine::PhysicsSystem physics{world.runtime()};
    engine::NavigationSystem nav{world.runtime()};
    engine::TypeRegistry types;
    engine::TemplateLibrary library{ContentRoot(), types};
    engine::AnimatorControllerLibrary controllers{ContentRoot()};
    DynamicsManager* masks = nullptr;
    ColliderDictionaryManager* registry = nullptr;

    EnemyTestWorld() {
        RegisterGameTypes(types);
        previousLibrary_ = engine::TemplateLibrary::Current();
        previousControllers_ = engine::AnimatorControllerLibrary::Current();
        engine::TemplateLibrary::SetCurrent(&library);
        engine::AnimatorControllerLibrary::SetCurrent(&controllers);
        engine::ContentProject::LoadLayers(ContentRoot());
        RunReport::Reset();
        BossFightLog::Reset();
        SinglePlayerNetworkedPlayer::RegisterRemoteCalls();
        XpObject::goToPlayer = false;
        XpObject::allXP().clear();
        masks = world.Create("DynamicsManager")->AddComponent<DynamicsManager>();
        masks->playerMask = engine::Physics::GetMask({"Player"});
        masks->occluderMask = engine::Physics::GetMask({"Occluder"});
        registry = world.Create("ColliderDictionaryManager")->AddComponent<ColliderDictionaryManager>();
    }

    ~EnemyTestWorld() {
        XpObject::goToPlayer = false;
        XpObject::allXP().clear();
        engine::TemplateLibrary::SetCurrent(previousLibrary_);
        engine::AnimatorControllerLibrary::SetCurrent(previousControllers_);
    }
    EnemyTestWorld(const EnemyTestWorld&) = delete;
    EnemyTestWorld& operator=(const EnemyTestWorld&) = delete;

    static double Now() { return engine::Time::time(); }

    // A walkable square from (-half, -half) to (half, half); without one every navigation walk is
    // blocked where it starts.
    void BuildFloor(float half) {
        engine::NavBuildInput in;
        in.AddFloor(-half, -half, half, half);
        EXPECT_TRUE(nav.world().Build(in));
    }

    // An instance of a shipped template, or nullptr.
    engine::GameObject* Instantiate(const std::string& path) { return library.Instantiate(path); }

    // Steps until `done` holds (checked after each frame) or `limit` seconds pass; the game time
    // elapsed, or -1 on timeout.
    template <typename F> double StepUntil(F&& done, double limit) {
        const double start = Now();
        while (Now() - start < limit) {
            world.Step();
            if (done()) return Now() - start;
        }
        return -1;
    }

    // A spawned character on the layer "Player" with its capsule registered, as the player code
    // registers it.
    SinglePlayerNetworkedPlayer* MakePlayer(engine::Vec3 position) {
        engine::GameObject* object = world.Create("Player");
        object->SetLayer(Layer("Player"));
        object->transform().SetPosition(position);
        object->AddComponent<engine::NetworkView>();
        auto* capsule = object->AddComponent<engine::CapsuleCollider>();
        capsule->radius = 0.4f;
        capsule->height = 1.8f;
        capsule->centre = {0, 0.9f, 0};
        auto* player = object->AddComponent<SinglePlayerNetworkedPlayer>();
        world.Step();
        player->SpawnRPC(position, engine::Quat(1, 0, 0, 0));
        registry->Register<SinglePlayerNetworkedPlayer>(capsule, player);
        return player;
    }

    // A level manager that does not run its start sequence, whose current room is a new shown room
    // at the start of a chain of `chainLength` links (InLastRoom holds for a chain of one).
    LevelRoom* MakeLevelRoom(int chainLength = 3) {
        level = world.Create("Level")->AddComponent<SinglePlayerLevelManager>();
        level->SetEnabled(false);
        engine::GameObject* roomObject = world.Create("Room");
        room = roomObject->AddComponent<LevelRoom>();
        level->roomDefinitions.resize(static_cast<size_t>(chainLength));
        level->currentRoom = engine::Handle<LevelRoom>(room);
        level->transitionIndex = 0;
        world.Step();
        room->Show();
        return room;
    }

    SinglePlayerLevelManager* level = nullptr;
    LevelRoom* room = nullptr;

private:
    engine::TemplateLibrary* previousLibrary_ = nullptr;
    engine::AnimatorControllerLibrary* previousControllers_ = nullptr;
};

} // namespace enemies_test
