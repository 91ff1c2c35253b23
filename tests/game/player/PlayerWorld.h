/*
 * Gives each test its own world and puts the state shared through statics back to a known start.
 * The constructor installs this object's input and animation library as the current ones and
 * resets the sticks, options and report; the destructor withdraws them, so two of these must not
 * be alive at once. A test usually calls BuildFloor if it needs a mesh, then MakePlayer, then
 * GiveWeapon, which acts on the character made last. The drag helpers write InputManager's static
 * fields, which take effect on the character at the next step.
 */
#pragma once
// A headless world with what the player character needs around it: a screen, a camera looking
// straight down, physics, a navigation floor, the collider registry, and a character with a body
// built in code (pivots, weapon containers, the real "Animation/Jin" controller).
#include <memory>

#include "animation/AnimationController.h"
#include "animation/AnimatorControllerLibrary.h"
#include "content/ContentProject.h"
#include "core/GameObject.h"
#include "effects/ColliderDictionaryManager.h"
#include "input/Input.h"
#include "input/InputState.h"
#include "math/Rotation.h"
#include "navigation/NavBuildInput.h"
#include "navigation/NavigationSystem.h"
#include "net/NetworkView.h"
#include "physics/PhysicsSystem.h"
#include "player/Body.h"
#include "player/InputManager.h"
#include "player/SinglePlayerNetworkedPlayer.h"
#include "player/Weapon.h"
#include "render/CameraComponent.h"
#include "render/NullRenderer.h"
#include "render/RenderSystem.h"
#include "services/GameOptions.h"
#include "services/RunReport.h"
#include "support/HeadlessWorld.h"

namespace playertest {

// The macro must expand to a string literal, because it is joined with "/content" at compile time.
inline const char* ContentRoot() { return BREACHLINE_SOURCE_DIR "/content"; }

class PlayerWorld {
public:
    static constexpr float kScreenW = 1280, kScreenH = 720;

    // At the default of 1/60 s per frame, Step(30) is half a second; tests that turn steps into
    // distances rely on this.
    explicit PlayerWorld(float frameTime = 1.0f / 60.0f) : world(frameTime) {
        // Layers are loaded first, since tests look them up by name when they build enemies and
        // walls.
        engine::ContentProject::LoadLayers(ContentRoot());
        input.SetScreenSize({kScreenW, kScreenH});
        engine::Input::SetCurrent(&input);
        engine::AnimatorControllerLibrary::SetCurrent(&animations);
        SinglePlayerNetworkedPlayer::RegisterRemoteCalls();
        InputManager::ResetShared();
        GameOptions::ResetAll();
        RunReport::Reset();
        // MakeEnemy in the movement tests reaches this registry through its Instance(), so it has
        // to exist before any enemy is made.
        world.Create("Colliders")->AddComponent<ColliderDictionaryManager>();
        engine::GameObject* cam = world.Create("Camera");
        // The camera hangs 20 units above (10, 10), the middle of the floor that BuildFloor makes.
        cam->transform().SetPosition({10, 20, 10});
        cam->transform().SetRotation(engine::Rotation::Euler(90, 0, 0));
        camera = cam->AddComponent<engine::CameraComponent>();
        render.SetMainCamera(camera);
    }
    // The current input and library are members of this object, so the global pointers are cleared
    // here, before the members are destroyed.
    ~PlayerWorld() {
        InputManager::ResetShared();
        GameOptions::ResetAll();
        engine::Input::SetCurrent(nullptr);
        engine::AnimatorControllerLibrary::SetCurrent(nullptr);
    }

    // A 20 x 20 floor from (0, 0) to (20, 20).
    void BuildFloor() {
        engine::NavBuildInput in;
        in.AddFloor(0.f, 0.f, 20.f, 20.f);
        // A failed assertion returns from this helper only. The test is marked as failed but
        // carries on without a mesh.
        ASSERT_TRUE(nav.world().Build(in));
    }

    // Puts a body under `parent` and returns it without linking it to the character; the caller
    // sets the character's handle. That split lets the spawn tests add a body late.
    Body* MakeBody(engine::GameObject* parent) {
        engine::GameObject* root = world.Create("_Jin", parent);
        auto* anim = root->AddComponent<engine::AnimationController>();
        anim->SetDefinition(animations.Load("Animation/Jin"));
        engine::GameObject* legs = world.Create("LegsPivot", root);
        engine::GameObject* upper = world.Create("BodyPivot", root);
        // With the arm offset below, the right arm pivot of an unturned character stands at (x +
        // 0.4, 1.25, z).
        upper->transform().SetLocalPosition({0, 1.25f, 0});
        engine::GameObject* head = world.Create("HeadPivot", upper);
        engine::GameObject* headDamage = world.Create("HeadDamage", head);
        engine::GameObject* arm = world.Create("arm_right_pivot", upper);
        arm->transform().SetLocalPosition({0.4f, 0, 0});
        engine::GameObject* weaponPivot = world.Create("WeaponPivot", arm);
        world.Create("WeaponContainer", weaponPivot);
        world.Create("WeaponContainer_L", upper);
        auto* body = root->AddComponent<Body>();
        body->headPivot = engine::Handle<engine::GameObject>(head);
        body->bodyPivot = engine::Handle<engine::GameObject>(upper);
        body->legsPivot = engine::Handle<engine::GameObject>(legs);
        body->weaponPivot = engine::Handle<engine::GameObject>(weaponPivot);
        body->headPivot_damage = engine::Handle<engine::GameObject>(headDamage);
        body->anim = engine::Handle<engine::AnimationController>(anim);
        return body;
    }

    // A character at `position`, alive (spawned) unless told otherwise, with a body and a weapon of
    // range `range` when asked.
    SinglePlayerNetworkedPlayer* MakePlayer(engine::Vec3 position = {10, 0, 10}, bool withBody = true,
                                            bool spawn = true) {
        engine::GameObject* object = world.Create("Player");
        object->transform().SetPosition(position);
        object->AddComponent<engine::NetworkView>();
        // Replaces the remembered character, so after a second call GiveWeapon arms the newer one.
        player = object->AddComponent<SinglePlayerNetworkedPlayer>();
        // The body and the arm pivot are linked before the first frame runs, so the character
        // never updates without them unless the test asks for that.
        if (withBody) {
            Body* body = MakeBody(object);
            player->body = engine::Handle<Body>(body);
            engine::Transform* arm = body->RightArmPivot();
            player->rightArmPivot = engine::Handle<engine::GameObject>(&arm->gameObject());
            body->RigAimUpPivot();
        }
        world.Step();
        // Spawning comes after one full frame. Without it the character exists but has not
        // spawned, and the test can send the spawn itself.
        if (spawn) player->SpawnRPC(position, engine::Rotation::Identity());
        return player;
    }

    // MakePlayer must have been called before, as the weapon is tied to that character. If the
    // character has no body yet, the weapon is linked but not rigged.
    Weapon* GiveWeapon(int rangeStat) {
        engine::GameObject* gun = world.Create("Gun");
        Weapon* weapon = gun->AddComponent<Weapon>();
        weapon->rangeStat = rangeStat;
        weapon->owner = player;
        player->weapon = engine::Handle<Weapon>(weapon);
        if (Body* body = player->GetBody()) body->RigWeapon(weapon, false);
        return weapon;
    }

    // Drags a stick on screen by `pixels` from a fixed landing point on its half.
    static void DragMove(engine::Vec2 pixels) {
        // x = 300 lies on the left half of the 1280 wide screen, and the attack stick's 1000 on
        // the right half. Both fields are written directly, so no touch handling takes part.
        InputManager::moveStart_screen = {300, 300, 0};
        InputManager::curMove_screen = InputManager::moveStart_screen + engine::Vec3(pixels, 0);
    }
    static void DragAttack(engine::Vec2 pixels) {
        InputManager::attackStart_screen = {1000, 300, 0};
        InputManager::curAttack_screen = InputManager::attackStart_screen + engine::Vec3(pixels, 0);
        // A drag of zero counts as letting go, so DragAttack({0, 0}) releases the attack.
        InputManager::holdingAttack = pixels != engine::Vec2(0.0f);
    }

    // Must stay the first member: the systems below are built on its runtime, and members are
    // destroyed in reverse, so the world outlasts them.
    testing_support::HeadlessWorld world;
    engine::InputState input;
    engine::AnimatorControllerLibrary animations{ContentRoot()};
    engine::NullRenderer renderer;
    engine::RenderSystem render{world.runtime(), renderer};
    engine::PhysicsSystem physics{world.runtime()};
    engine::NavigationSystem nav{world.runtime()};
    // These two point at components the world owns, and they stay null until the components are
    // made.
    engine::CameraComponent* camera = nullptr;
    SinglePlayerNetworkedPlayer* player = nullptr;
};

} // namespace playertest
