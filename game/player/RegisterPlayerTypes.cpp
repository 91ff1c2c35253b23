/*
 * Makes the character's types known to the content registry, so that content can name them as
 * text. The two enumerations go first, then the components, and finally the character's remote
 * calls, which live in a separate registry.
 */
#include "player/RegisterPlayerTypes.h"

#include "content/TypeRegistry.h"
#include "player/AnimationState.h"
#include "player/AnimatorShim.h"
#include "player/AspectRatioCameraHelper.h"
#include "player/Body.h"
#include "player/BodyPart.h"
#include "player/FollowPlayer.h"
#include "player/GameCamera.h"
#include "player/InputManager.h"
#include "player/PersistentAudioListener.h"
#include "player/PlayerUI.h"
#include "player/ScreenHud.h"
#include "player/Sex.h"
#include "player/SinglePlayerNetworkedPlayer.h"

void RegisterPlayerTypes(engine::TypeRegistry& registry) {
    // Each text is tied to its enumerator by hand, so a new state needs an entry here as well as
    // in the enumeration before content can name it.
    registry.RegisterEnum<AnimationState>(
        "AnimationState",
        {{"IDLE", AnimationState::IDLE}, {"IDLE_SHOOT", AnimationState::IDLE_SHOOT},
         {"WALK_LEFT", AnimationState::WALK_LEFT}, {"WALK_RIGHT", AnimationState::WALK_RIGHT},
         {"WALK_FORWARD", AnimationState::WALK_FORWARD}, {"WALK_BACKWARD", AnimationState::WALK_BACKWARD},
         {"RUN", AnimationState::RUN}, {"THROW", AnimationState::THROW}, {"PICKUPGUN", AnimationState::PICKUPGUN},
         {"PICKUPOTHER", AnimationState::PICKUPOTHER}, {"LANDING", AnimationState::LANDING},
         {"HEALING", AnimationState::HEALING}, {"RIDE_DINO", AnimationState::RIDE_DINO},
         {"MOUNT_DINO", AnimationState::MOUNT_DINO}, {"DISMOUNT_DINO", AnimationState::DISMOUNT_DINO},
         {"HEAL_DINO", AnimationState::HEAL_DINO}, {"NONE", AnimationState::NONE}});
    registry.RegisterEnum<Sex>("Sex", {{"MALE", Sex::MALE}, {"FEMALE", Sex::FEMALE}, {"NON_BINARY", Sex::NON_BINARY}});
    // The text given here is the same name the component's TypeName returns where that is declared
    // inline, as for PlayerUI and ScreenHud; keep the two equal.
    registry.Register<SinglePlayerNetworkedPlayer>("SinglePlayerNetworkedPlayer");
    registry.Register<BodyPart>("BodyPart");
    registry.Register<Body>("Body");
    registry.Register<AnimatorShim>("AnimatorShim");
    registry.Register<InputManager>("InputManager");
    registry.Register<FollowPlayer>("FollowPlayer");
    registry.Register<GameCamera>("GameCamera");
    registry.Register<AspectRatioCameraHelper>("AspectRatioCameraHelper");
    registry.Register<PlayerUI>("PlayerUI");
    registry.Register<ScreenHud>("ScreenHud");
    registry.Register<PersistentAudioListener>("PersistentAudioListener");
    // This has to run before a character is created, because Create already sends its set-up as a
    // remote call by name.
    SinglePlayerNetworkedPlayer::RegisterRemoteCalls();
}
