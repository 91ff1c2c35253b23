/*
 * Enters the level flow's enums and components into the type registry under fixed names, then has
 * the level manager register its remote calls. The registry is passed in and nothing is kept here.
 * A new session component needs its own line in RegisterSessionTypes.
 */
#include "session/RegisterSessionTypes.h"

#include "content/TypeRegistry.h"
#include "session/BossRoom.h"
#include "session/Door.h"
#include "session/DoorVisual.h"
#include "session/E_DOOR_DIRECTION.h"
#include "session/E_WORLD.h"
#include "session/EnemySpawnController.h"
#include "session/InteriorDoor.h"
#include "session/LevelRoom.h"
#include "session/PrefabFactory.h"
#include "session/RoomNumberMarker.h"
#include "session/SlidingDoorPanel.h"
#include "session/RoomTileMap.h"
#include "session/SinglePlayerGameController.h"
#include "session/SinglePlayerLevelManager.h"
#include "session/SinglePlayerWorldManager.h"
#include "session/StageNumText.h"
#include "session/ExitArrow.h"

void RegisterSessionTypes(engine::TypeRegistry& registry) {
    // The strings are the spellings tied to the enum values, so renaming one affects whatever
    // refers to the value by name.
    registry.RegisterEnum<E_WORLD>("E_WORLD", {{"FOREST", E_WORLD::FOREST}});
    // RoomTileMap's doorOrder holds values of this enum. START and END are listed beside the four
    // compass sides because rooms use them for arriving and for leaving the chain.
    registry.RegisterEnum<E_DOOR_DIRECTION>("E_DOOR_DIRECTION", {{"START", E_DOOR_DIRECTION::START},
                                                                 {"NORTH", E_DOOR_DIRECTION::NORTH},
                                                                 {"EAST", E_DOOR_DIRECTION::EAST},
                                                                 {"SOUTH", E_DOOR_DIRECTION::SOUTH},
                                                                 {"WEST", E_DOOR_DIRECTION::WEST},
                                                                 {"END", E_DOOR_DIRECTION::END}});
    // For RoomNumberMarker and PrefabFactory the name given here is also what their TypeName()
    // returns, so the two have to change together.
    registry.Register<RoomTileMap>("RoomTileMap");
    registry.Register<LevelRoom>("LevelRoom");
    registry.Register<BossRoom>("BossRoom");
    registry.Register<Door>("Door");
    registry.Register<DoorVisual>("DoorVisual");
    registry.Register<InteriorDoor>("InteriorDoor");
    registry.Register<SlidingDoorPanel>("SlidingDoorPanel");
    registry.Register<RoomNumberMarker>("RoomNumberMarker");
    registry.Register<StageNumText>("StageNumText");
    registry.Register<ExitArrow>("ExitArrow");
    registry.Register<EnemySpawnController>("EnemySpawnController");
    registry.Register<PrefabFactory>("PrefabFactory");
    registry.Register<SinglePlayerWorldManager>("SinglePlayerWorldManager");
    registry.Register<SinglePlayerLevelManager>("SinglePlayerLevelManager");
    registry.Register<SinglePlayerGameController>("SinglePlayerGameController");
    // A static call that takes no registry: the remote calls are set up apart from the types
    // above.
    SinglePlayerLevelManager::RegisterRemoteCalls();
}
