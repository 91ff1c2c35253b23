/*
 * Drives one level attempt as a few coroutines working over a shared plan, roomDefinitions.
 * LevelStart turns the session name into a seed, fills the plan through GenerateLevel or
 * GenerateArena, prepares the enemies and calls StartRound. From then on TryTransitionToNextRoom
 * moves transitionIndex along the plan and DoRoomTransition carries out the move over many frames,
 * with doingRoomTransition keeping a second one out. The remote call handlers only fill player
 * lists, which the coroutines poll once a frame. EndLevel can be asked for more than once, and
 * endingLevel lets a single ending through at a time.
 */
#include "session/SinglePlayerLevelManager.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Time.h"
#include "core/Transform.h"
#include "math/Random.h"
#include "navigation/Navigation.h"
#include "net/Network.h"
#include "net/NetworkView.h"
#include "net/RpcRegistry.h"
#include "player/FollowPlayer.h"
#include "player/SinglePlayerNetworkedPlayer.h"
#include "progression/PerkManager.h"
#include "services/AnalyticsManager.h"
#include "services/Util.h"
#include "session/BossRoom.h"
#include "session/CoverPiece.h"
#include "session/Door.h"
#include "session/LevelRoom.h"
#include "session/NavMeshHandler.h"
#include "session/PrefabFactory.h"
#include "session/SinglePlayerGameController.h"
#include "session/SinglePlayerWorldManager.h"
#include "session/StageNumText.h"
#include "ui/MenusController.h"
#include "ui/TransitionFade.h"

namespace {
// Wasps prepared for each tank boss in the plan: two tanks reserve 2 * 12 = 24.
constexpr size_t kTankMinionReserve = 12;

float Now() { return static_cast<float>(engine::Time::time()); }

// Without a network a stand-alone player with the local actor number is made up, so the ready
// lists work the same offline.
engine::NetPlayer LocalPlayer() {
    if (engine::Network* net = engine::Network::Current()) return net->localPlayer();
    return engine::NetPlayer{engine::Network::kLocalActorNumber, "Player", ""};
}

// The waits compare list sizes with the number of players in the session, so a player who reports
// twice must still count once.
void AddOnce(std::vector<engine::NetPlayer>& list, const engine::NetPlayer& p) {
    if (std::find(list.begin(), list.end(), p) == list.end()) list.push_back(p);
}

// Sends a position and rotation to every character in play; a character without a view (a bare
// test character) is called directly.
void SendToCharacters(std::string_view method, engine::Vec3 position, engine::Quat rotation) {
    // A handler may change the list: it is gone through in a copy, kept from call to call (no
    // handler sends to the characters in turn).
    static std::vector<engine::Handle<SinglePlayerNetworkedPlayer>> characters;
    characters.assign(SinglePlayerNetworkedPlayer::players().begin(), SinglePlayerNetworkedPlayer::players().end());
    for (const auto& h : characters) {
        SinglePlayerNetworkedPlayer* p = h.Get();
        // The copy may hold a character that an earlier handler in this same loop has destroyed;
        // its handle then gives null.
        if (!p) continue;
        // With a view the name picks the handler. In the direct calls below, every name other than
        // "SpawnRPC" ends in Transition, so a third method would need a branch of its own.
        if (engine::NetworkView* view = p->GetNetworkView()) view->RPC(method, engine::RpcTarget::All, position, rotation);
        else if (method == "SpawnRPC") p->SpawnRPC(position, rotation);
        else p->Transition(position, rotation);
    }
}

// Unit vector along a door's direction, made by turning +Z with the door's rotation. Callers scale
// it to get a camera offset.
engine::Vec3 Facing(E_DOOR_DIRECTION d) { return Door::DirectionToRotation(d) * engine::Vec3(0, 0, 1); }

// A plain function, since it is handed over as a function pointer with no object attached. It
// looks the manager up on every call and passes the position through unchanged when there is none.
engine::Vec3 FilterPositionHook(engine::Vec3 p) {
    const SinglePlayerLevelManager* lm = SinglePlayerLevelManager::Instance();
    return lm ? lm->FilterPosition(p) : p;
}
engine::Vec3 FilterCameraHook(engine::Vec3 p) {
    const SinglePlayerLevelManager* lm = SinglePlayerLevelManager::Instance();
    return lm ? lm->FilterCameraPosition(p) : p;
}

} // namespace

SinglePlayerLevelManager::SinglePlayerLevelManager() = default;
SinglePlayerLevelManager::~SinglePlayerLevelManager() = default;

void SinglePlayerLevelManager::Describe(engine::TypeBuilder<SinglePlayerLevelManager>& t) {
    DescribeSingleton(t);
    t.Field("startRoom", &SinglePlayerLevelManager::startRoom);
    t.Field("rooms", &SinglePlayerLevelManager::rooms);
}

// The names must match the strings given to RPC() in LevelStart and DoRoomTransition; a renamed
// handler needs both places changed.
void SinglePlayerLevelManager::RegisterRemoteCalls() {
    engine::RpcRegistry::Register("PlayerReady", &SinglePlayerLevelManager::PlayerReady);
    engine::RpcRegistry::Register("ReportReadyForTransition", &SinglePlayerLevelManager::ReportReadyForTransition);
    engine::RpcRegistry::Register("ReportPlayerTransitioned", &SinglePlayerLevelManager::ReportPlayerTransitioned);
}

// Call this before each start: LevelStart adds 1 to numRooms in place, so nRooms is the number of
// rooms after the start room. The values are static because they are chosen before the object that
// reads them exists.
void SinglePlayerLevelManager::SetProperties(int32_t nId, E_WORLD wType, int32_t nRooms, const engine::Curve& dCurve,
                                             float minD, float maxD, const std::vector<EnemyChoice>& eChoices,
                                             const std::vector<E_ENEMY_TYPE>& mBossEnemies,
                                             const std::vector<E_ENEMY_TYPE>& eBossEnemies) {
    nodeId = nId;
    world = wType;
    numRooms = nRooms;
    difficultyCurve = dCurve;
    minDifficulty = minD;
    maxDifficulty = maxD;
    enemyChoices = eChoices;
    midBossEnemies = mBossEnemies;
    endBossEnemies = eBossEnemies;
}

void SinglePlayerLevelManager::OnSingletonCreate() {
    // The remote calls travel through a view on this object; content need not add one.
    if (!networkView()) gameObject().AddComponent<engine::NetworkView>();
    // Both hooks are process-wide and outlive this object unless OnDestroy takes them out again.
    NavMeshHandler::SetPositionFilter(&FilterPositionHook);
    FollowPlayer::cameraFilter = &FilterCameraHook;
}

void SinglePlayerLevelManager::OnStart() { StartSequence(LevelStart()); }

void SinglePlayerLevelManager::OnDestroy() {
    // A duplicate being destroyed while another manager is the current instance must leave that
    // instance's hooks in place.
    if (Instance() == this || !Instance()) {
        NavMeshHandler::SetPositionFilter(nullptr);
        FollowPlayer::cameraFilter = nullptr;
    }
}

// ---- Generation.

LevelGenerator::Input SinglePlayerLevelManager::GenerationInput(std::vector<LevelRoom*>& roomObjects) {
    // Fills roomObjects and in.rooms in the same order, so an index in the input, and later in the
    // generator's links, is also an index into roomObjects. The member room lists are rebuilt on
    // the way, which makes repeated calls harmless to them.
    LevelGenerator::Input in;
    roomObjects.clear();
    allRooms.clear();
    midBossRooms.clear();
    endBossRooms.clear();
    if (engine::GameObject* root = rooms.Get()) root->GetComponentsInChildren<LevelRoom>(roomObjects, true);
    LevelRoom* start = startRoom.Get();
    // The start room may lie outside `rooms`. It is then put in front, before the loop hands out
    // indices, so that it gets one as well.
    if (start && std::find(roomObjects.begin(), roomObjects.end(), start) == roomObjects.end())
        roomObjects.insert(roomObjects.begin(), start);
    for (size_t i = 0; i < roomObjects.size(); ++i) {
        LevelRoom* r = roomObjects[i];
        LevelGenerator::Room room;
        room.name = r->gameObject().name();
        // Empty door handles are dropped, so the generator sees only directions that have a door.
        for (auto& d : r->doors)
            if (Door* door = d.Get()) room.doors.push_back(door->direction);
        room.maxEnemies = r->maxEnemies;
        room.difficultyMultiplier = r->difficultyMultiplier;
        room.minRoomNumber = r->minRoomNumber;
        in.rooms.push_back(std::move(room));
        const int index = static_cast<int>(i);
        // The boss test comes first, which keeps boss rooms out of allRooms. A room with both
        // flags set goes into both boss lists; one with neither stays in in.rooms but is in no
        // list to pick from.
        if (auto* boss = dynamic_cast<BossRoom*>(r)) {
            if (boss->midRoom) {
                midBossRooms.push_back(boss);
                in.midBossRooms.push_back(index);
            }
            if (boss->endRoom) {
                endBossRooms.push_back(boss);
                in.endBossRooms.push_back(index);
            }
        } else if (r == start) {
            in.startRoom = index;
        } else {
            allRooms.push_back(r);
            in.allRooms.push_back(index);
        }
    }
    in.nodeId = nodeId;
    in.difficultyCurve = difficultyCurve;
    in.minDifficulty = minDifficulty;
    in.maxDifficulty = maxDifficulty;
    in.enemyChoices = enemyChoices;
    in.midBossEnemies = midBossEnemies;
    in.endBossEnemies = endBossEnemies;
    if (PrefabFactory* f = PrefabFactory::Instance()) in.difficulties = f->Difficulties();
    return in;
}

// Replaces the plan with one made from the seed. The old plan is cleared before the check for
// rooms, so a scene without rooms leaves it empty rather than stale.
void SinglePlayerLevelManager::GenerateLevel(int nRooms, int32_t levelSeed) {
    std::vector<LevelRoom*> roomObjects;
    const LevelGenerator::Input in = GenerationInput(roomObjects);
    roomDefinitions.clear();
    if (roomObjects.empty()) {
        engine::Log::ErrorF("{}: no rooms to generate a level from", gameObject().name());
        return;
    }
    const std::vector<LevelGenerator::Link> links = LevelGenerator::Generate(in, nRooms, levelSeed);
    // The generator marks "no room" with a negative index, which becomes an empty handle.
    auto room = [&](int i) {
        return i >= 0 ? engine::Handle<LevelRoom>(roomObjects[static_cast<size_t>(i)]) : engine::Handle<LevelRoom>();
    };
    for (const LevelGenerator::Link& l : links) {
        RoomDefinition def;
        def.room = room(l.room);
        def.nextRoom = room(l.nextRoom);
        def.enterDirection = l.enterDirection;
        def.exitDirection = l.exitDirection;
        def.difficulty = l.difficulty;
        def.enemies = l.enemies;
        roomDefinitions.push_back(std::move(def));
    }
    lastInput_ = in;
    lastLinks_ = links;
}

bool SinglePlayerLevelManager::GenerateArena(int32_t levelSeed) {
    std::vector<LevelRoom*> roomObjects;
    lastInput_ = GenerationInput(roomObjects);
    lastLinks_.clear();
    roomDefinitions.clear();
    std::vector<LevelRoom*> withCover;
    std::vector<CoverPiece*> pieces;
    // The exit of a start or ordinary room is its EAST door, so cover alone does not qualify a
    // room.
    for (LevelRoom* r : allRooms) {
        pieces.clear();
        r->gameObject().GetComponentsInChildren<CoverPiece>(pieces, true);
        if (!pieces.empty() && r->GetDoor(E_DOOR_DIRECTION::EAST)) withCover.push_back(r);
    }
    LevelRoom* start = startRoom.Get();
    // A cover room is required even when the fight will be held in a boss room, because the choice
    // between the two is made further down.
    if (!start || withCover.empty()) {
        engine::Log::Error(fmt::format("{}: --arena needs a start room and an ordinary room with cover and an exit",
                                       gameObject().name()));
        return false;
    }
    // A boss is fought where the levels fight it: in a boss room, with its introduction.
    std::vector<LevelRoom*> bossRooms;
    const auto has = [&](E_ENEMY_TYPE k) {
        return std::find(arenaEnemies.begin(), arenaEnemies.end(), k) != arenaEnemies.end();
    };
    // The tank decides when several bosses are asked for: a tank together with a miniboss draws
    // from the end boss rooms, a miniboss alone from the mid boss rooms.
    const bool endBoss = has(E_ENEMY_TYPE::TANK_BOSS);
    if (endBoss || has(E_ENEMY_TYPE::HAMBERDER_MINIBOSS) || has(E_ENEMY_TYPE::HEAVY_DRONE_MINIBOSS))
        for (BossRoom* r : endBoss ? endBossRooms : midBossRooms)
            if (r) bossRooms.push_back(r);
    // When the scene has no fitting boss room, the boss is fought in a cover room instead.
    const std::vector<LevelRoom*>& candidates = bossRooms.empty() ? withCover : bossRooms;
    engine::Random draw(levelSeed);
    // The draw depends on the seed and the order of the candidates, so the same session name in
    // the same scene gives the same arena. The index relies on Range leaving out its upper bound.
    LevelRoom* arena = candidates[static_cast<size_t>(draw.Range(0, static_cast<int32_t>(candidates.size())))];
    // Entered through its first door that is not the exit.
    E_DOOR_DIRECTION entry = E_DOOR_DIRECTION::WEST;
    // WEST stays as the entry if the room has no door but EAST; DoRoomTransition copes with a
    // missing entry door by using the room's centre position.
    for (auto& d : arena->doors)
        if (Door* door = d.Get(); door && door->direction != E_DOOR_DIRECTION::EAST) {
            entry = door->direction;
            break;
        }
    RoomDefinition first;
    first.room = engine::Handle<LevelRoom>(start);
    first.nextRoom = engine::Handle<LevelRoom>(arena);
    // In a definition, enterDirection belongs to the next room, not to its own:
    // TryTransitionToNextRoom reads it from the previous entry. That is why the start room carries
    // the arena's entry.
    first.enterDirection = entry;
    first.exitDirection = E_DOOR_DIRECTION::EAST;
    RoomDefinition fight;
    fight.room = engine::Handle<LevelRoom>(arena);
    fight.enterDirection = entry;
    fight.exitDirection = E_DOOR_DIRECTION::END;
    fight.enemies = arenaEnemies;
    roomDefinitions.push_back(std::move(first));
    roomDefinitions.push_back(std::move(fight));
    engine::Log::InfoF("Arena: {} with {} enemies", arena->gameObject().name(), arenaEnemies.size());
    return true;
}

engine::Sequence SinglePlayerLevelManager::ArenaRound() {
    // Straight on from the start room into the arena, as if its exit had been walked through.
    co_await engine::Wait::NextFrame();
    // transitionIndex goes from 0 to 1, the arena's place in the two-entry plan.
    TryTransitionToNextRoom();
    while (doingRoomTransition)
        co_await engine::Wait::NextFrame();
    LevelRoom* room = currentRoom.Get();
    // The enemies join the room as they wake; only a room that had them can be cleared.
    bool joined = false;
    // Polls once a frame until the room is cleared, the level is ending for another reason such as
    // the player's death, or the current room is gone.
    while (!endingLevel && room == currentRoom.Get() && room) {
        if (!room->enemies.empty()) joined = true;
        else if (joined) {
            EndLevel(1.0f);
            co_return;
        }
        co_await engine::Wait::NextFrame();
        room = currentRoom.Get();
    }
}

BossRoom* SinglePlayerLevelManager::SelectMidBossRoom() const { return midBossRooms.empty() ? nullptr : midBossRooms.front(); }
BossRoom* SinglePlayerLevelManager::SelectEndBossRoom() const { return endBossRooms.empty() ? nullptr : endBossRooms.front(); }

// ---- Start sequence and round.

engine::Sequence SinglePlayerLevelManager::LevelStart() {
    // Seconds since the level was chosen on the map, measured anew at each call, so the two events
    // below show how long loading and generation took.
    auto duration = [] { return Now() - SinglePlayerGameController::nodePressTime; };
    AnalyticsManager::CustomEvent("onLoadedGameplay", {{"nodeID", nodeId}, {"duration", duration()}});
    if (SinglePlayerGameController* controller = SinglePlayerGameController::Instance()) controller->InitGameplay();
    // Must come before StartRound, which sends the spawn position only to characters already in
    // the player list.
    SinglePlayerNetworkedPlayer::Create();

    engine::Network* net = engine::Network::Current();
    // Without a session the earlier name is kept. The name alone determines the seed, which is why
    // a suspended run is matched by its session name below.
    if (net && net->currentSession()) sessionName = net->currentSession()->name();
    seed = LevelGenerator::SeedFromName(sessionName);
    if (InArena()) {
        numRooms = 2; // the start room and the arena: "Stage 1/1"
        if (!GenerateArena(seed)) {
            EndLevel(0.0f);
            co_return;
        }
    } else {
        // From here on numRooms includes the start room: 20 becomes 21, and the generator is asked
        // for 21 links.
        numRooms += 1;
        GenerateLevel(numRooms, seed);
    }
    roomsEntered = 0;
    // Called before the generateOnly exit, so a caller who wants just the plan still gets it.
    if (onGenerated) onGenerated(*this);
    if (generateOnly) co_return;
    // Every enemy of the level is made now, asleep and set up, so that entering a room only wakes
    // them. The bosses are made ahead without their set-up.
    if (PrefabFactory* factory = PrefabFactory::Instance()) {
        std::vector<std::vector<E_ENEMY_TYPE>> rooms;
        rooms.reserve(roomDefinitions.size());
        std::vector<E_ENEMY_TYPE> bosses;
        for (const RoomDefinition& d : roomDefinitions) {
            rooms.push_back(d.enemies);
            // Types the pool does not handle are gathered one entry per appearance, so a boss
            // planned for two rooms is prepared twice.
            for (E_ENEMY_TYPE type : d.enemies)
                if (!PrefabFactory::Pooled(type)) bosses.push_back(type);
        }
        factory->PoolEnemies(EnemyPool::Total(rooms));
        // The tank calls in wasps mid-fight: its most minions alive at once are made with it.
        const auto tanks = std::count(bosses.begin(), bosses.end(), E_ENEMY_TYPE::TANK_BOSS);
        // Added after the count, as the insertion changes the list being counted.
        bosses.insert(bosses.end(), static_cast<size_t>(tanks) * kTankMinionReserve, E_ENEMY_TYPE::WASP);
        factory->PrepareEnemies(bosses);
    }
    AnalyticsManager::CustomEvent("onGeneratedLevel", {{"nodeID", nodeId}, {"duration", duration()}});

    // With a session view the local player is reported through the network and may arrive in a
    // later frame; without one the list is filled at once and the loop below does not wait.
    if (engine::NetworkView* view = SessionView()) view->RPC("PlayerReady", engine::RpcTarget::AllBuffered, LocalPlayer());
    else PlayerReady(LocalPlayer());
    // Waits for the first player to report, not for all of them.
    while (readyPlayers.empty())
        co_await engine::Wait::NextFrame();
    // Every room hides itself before its first frame (LevelRoom::OnStart). Offline nothing above
    // has waited yet, so a room later in the scene would hide the start room shown below and stop
    // its door from opening: let the scene's first frame pass first.
    co_await engine::Wait::NextFrame();

    if (SinglePlayerGameController* controller = SinglePlayerGameController::Instance()) controller->DismissLoadingScreen();
    StartRound();
    if (InArena()) {
        StartSequence(ArenaRound());
        co_return;
    }
    if (resumeFrom) {
        // Copied and cleared before the check, so a record is used at most once, even when it does
        // not fit this level.
        const SuspendRecord record = *resumeFrom;
        resumeFrom.reset();
        // The recorded room is an index into a plan rebuilt from the seed. It means the same room
        // only if both the level and the session name agree, and it must lie inside the plan.
        if (record.nodeId == nodeId && record.sessionName == sessionName &&
            record.room < static_cast<int32_t>(roomDefinitions.size())) {
            engine::Log::InfoF("Resuming level {} (session {}) at room {}: health {}, shields {}, {} perks, experience {}",
                               nodeId, sessionName, record.room, record.health, record.shields, record.perks.size(),
                               record.perkXP);
            // Applied before the transition starts, since that transition writes a new record.
            record.Apply();
            // For record.room 5 the counter is set to 5 and transitionIndex to 4.
            // TryTransitionToNextRoom then steps to 5 and the transition raises the counter to 6:
            // the start room and rooms 1 to 5, as in a run without a break.
            roomsEntered = record.room;
            transitionIndex = record.room - 1;
            TryTransitionToNextRoom();
        } else {
            engine::Log::WarningF("suspended run: level {} (session {}) has no room {}; starting the level afresh",
                                  record.nodeId, record.sessionName, record.room);
        }
    }
}

void SinglePlayerLevelManager::StartRound() {
    AnalyticsManager::LevelAttemptStarted(nodeId);
    LevelRoom* start = startRoom.Get();
    if (!start) {
        engine::Log::ErrorF("{} has no start room", gameObject().name());
        return;
    }
    start->Show();
    // Without a START door no spawn call is sent and the characters stay where they are; the round
    // still begins.
    if (Door* door = start->GetDoor(E_DOOR_DIRECTION::START))
        SendToCharacters("SpawnRPC", door->SpawnPosition(), Door::DirectionToRotation(door->direction));
    else
        engine::Log::InfoF("{} has no {} door", start->gameObject().name(), ToString(E_DOOR_DIRECTION::START));
    currentRoom = start;
    // Close first, then open: the other order would shut the exit again.
    start->CloseAllDoors();
    start->OpenDoor(E_DOOR_DIRECTION::EAST);
    start->SetRoomNumber(1);
    // The start room is index 0 of the plan, so its layout seed is seed + 0, in line with the seed
    // + roomNumber used for later rooms.
    start->RefreshLayout(seed);
    roomsEntered = 1;
    if (FollowPlayer* cam = FollowPlayer::Instance()) cam->ForceTarget(engine::Vec3(0), false);
    AnalyticsManager::CustomEvent("onStartedRound",
                                  {{"nodeID", nodeId}, {"duration", Now() - SinglePlayerGameController::nodePressTime}});
}

// ---- Transitions.

void SinglePlayerLevelManager::TryTransitionToNextRoom() {
    if (doingRoomTransition) return;
    engine::Log::Info("TryTransition");
    // Advanced before the bounds test, so walking out of the last room is what completes the
    // level: with 21 definitions, index 21 ends it with progress 1.
    const int i = ++transitionIndex;
    if (i >= static_cast<int>(roomDefinitions.size())) {
        EndLevel(1.0f);
        return;
    }
    const RoomDefinition& link = roomDefinitions[static_cast<size_t>(i)];
    const RoomDefinition& previous = roomDefinitions[static_cast<size_t>(i - 1)];
    // The entry door comes from the previous definition, the exit and the enemies from the one
    // being entered. If the transition is refused the step is taken back, so no room is skipped.
    if (!TransitionToRoom(link.room.Get(), previous.enterDirection, link.exitDirection, i, link.enemies)) --transitionIndex;
}

// Returns false only when a transition is already running. True means it was started, not
// finished; watch IsTransitioning for that. The enemies are passed as a view and are read several
// waits later, so their storage must stay unchanged until then.
bool SinglePlayerLevelManager::TransitionToRoom(LevelRoom* room, E_DOOR_DIRECTION entryDirection,
                                                E_DOOR_DIRECTION exitDirection, int roomNumber,
                                                std::span<const E_ENEMY_TYPE> enemies) {
    if (doingRoomTransition) return false;
    // Set here rather than in the sequence's first step so that a second request in the same frame
    // is refused as well.
    doingRoomTransition = true;
    // The plan is the level's own (roomDefinitions), which outlasts the transition.
    StartSequence(DoRoomTransition(engine::Handle<LevelRoom>(room), entryDirection, exitDirection, roomNumber,
                                   enemies));
    return true;
}

// Goes through fade out of sight, room switch, optional perk choice, two waits for the players,
// filling the room and fading back. The room comes as a handle and is resolved again after the
// waits, because the scene may have dropped it meanwhile.
engine::Sequence SinglePlayerLevelManager::DoRoomTransition(engine::Handle<LevelRoom> roomHandle,
                                                            E_DOOR_DIRECTION entryDirection,
                                                            E_DOOR_DIRECTION exitDirection, int roomNumber,
                                                            std::span<const E_ENEMY_TYPE> enemies) {
    engine::Log::Info("DoRoomTransition");
    // Before anything of the new room is drawn, so that a resumed run enters it the same way.
    // (An arena is no run to come back to.)
    if (!InArena()) SuspendRecord::Save(roomNumber);
    doingRoomTransition = true;
    FollowPlayer::transitioning = true;
    // Held past the end of the transition proper, until a boss introduction has finished too.
    if (SinglePlayerNetworkedPlayer* me = SinglePlayerNetworkedPlayer::myPlayer()) me->movementLocked = true;
    // Each screen object here is optional; without a fade the sequence simply goes on without
    // waiting for one.
    if (FollowPlayer* cam = FollowPlayer::Instance()) cam->ForceTarget(Facing(exitDirection) * kTransitionCameraLead, true);
    if (TransitionFade* fade = TransitionFade::Instance()) co_await fade->FadeIn();

    // Show the room, hide the others.
    if (FollowPlayer* cam = FollowPlayer::Instance()) cam->ForceTarget(engine::Vec3(0), false);
    LevelRoom* room = roomHandle.Get();
    // The start room is in none of the three lists, so it needs hiding separately.
    if (LevelRoom* start = startRoom.Get(); start && start != room) start->Hide();
    for (LevelRoom* r : allRooms)
        r == room ? r->Show() : r->Hide();
    for (BossRoom* r : midBossRooms)
        r == room ? r->Show() : r->Hide();
    for (BossRoom* r : endBossRooms)
        r == room ? r->Show() : r->Hide();

    // Holds the transition, with the new room already shown, until ContinueRoomTransition is
    // called. Unlike the waits for players, this one has no time limit.
    if (PerkManager* perks = PerkManager::Instance(); perks && perks->DoPerkSelect()) {
        waitingForRoomTransition = true;
        while (waitingForRoomTransition)
            co_await engine::Wait::NextFrame();
    }

    if (engine::NetworkView* view = SessionView())
        view->RPC("ReportReadyForTransition", engine::RpcTarget::All, LocalPlayer());
    else
        ReportReadyForTransition(LocalPlayer());
    // A player who does not answer delays the others by at most 3 game seconds per wait; after
    // that the transition goes on without that report.
    float deadline = Now() + kPlayerWaitLimit;
    while (Now() < deadline && static_cast<int>(playersReadyForTransition.size()) < SessionPlayerCount())
        co_await engine::Wait::NextFrame();

    room = roomHandle.Get();
    if (room) {
        engine::Vec3 point = room->transform().position();
        if (Door* door = room->GetDoor(entryDirection)) point = door->SpawnPosition();
        else engine::Log::InfoF("{} has no {} door", room->gameObject().name(), ToString(entryDirection));
        // Moves the point onto the navigation mesh if there is some within 1 unit; otherwise the
        // door's own point, or the room's position, is used as it is.
        if (auto hit = engine::Navigation::SamplePosition(point, 1.0f, 0xffffffffu)) point = hit->position;
        // The characters are turned by the counterpart of the entry direction, not by the entry
        // door's own rotation.
        SendToCharacters("Transition", point, Door::DirectionToRotation(Door::CounterpartDirection(entryDirection)));
    }
    // A fresh limit, so time spent in the first wait does not shorten this one. The list it
    // watches is filled by ReportPlayerTransitioned, which nothing in this class sends.
    deadline = Now() + kPlayerWaitLimit;
    while (Now() < deadline && static_cast<int>(transitionedPlayers.size()) < SessionPlayerCount())
        co_await engine::Wait::NextFrame();

    room = roomHandle.Get();
    if (room) {
        // Until this line CurrentRoom and both position filters still answer for the room being
        // left, even though the characters have been told to move.
        currentRoom = room;
        ++roomsEntered;
        room->CloseAllDoors();
        room->SetRoomNumber(roomNumber + 1);
        // Room number and layout seed both follow from the plan index: index 3 with seed 100 gives
        // room number 4 and layout seed 103. A resumed run therefore gets the same layout seed
        // again.
        room->RefreshLayout(roomNumber + seed);
        co_await room->Populate(enemies);
    }

    // The start room is left out on both sides: index 3 with numRooms 21 is shown as 3 of 20.
    if (StageNumText* stage = StageNumText::Instance()) stage->UpdateRoomNumText(roomNumber, numRooms - 1);
    co_await Util::WaitForSeconds(0.2f, 0.1f);

    if (FollowPlayer* cam = FollowPlayer::Instance()) cam->ResetPosition(Facing(entryDirection) * kTransitionCameraLead);
    if (SinglePlayerNetworkedPlayer* me = SinglePlayerNetworkedPlayer::myPlayer()) {
        // Every room is entered with a forced reload and full shields. The suspend record was
        // written earlier, before this refill.
        me->ForceReload();
        me->shields = me->maxShields;
    }
    if (TransitionFade* fade = TransitionFade::Instance()) co_await fade->FadeOut();

    // Emptied before the flag drops, or the next transition would count this one's reports and not
    // wait.
    playersReadyForTransition.clear();
    transitionedPlayers.clear();
    doingRoomTransition = false;
    FollowPlayer::transitioning = false;
    // The transition already counts as over here, so code polling doingRoomTransition, such as
    // ArenaRound, resumes while the introduction is still playing.
    if (auto* boss = dynamic_cast<BossRoom*>(currentRoom.Get())) co_await boss->WaitForIntro();
    if (SinglePlayerNetworkedPlayer* me = SinglePlayerNetworkedPlayer::myPlayer()) me->movementLocked = false;
}

// Null tells the caller to invoke the handler directly instead of sending it.
engine::NetworkView* SinglePlayerLevelManager::SessionView() const {
    // A view the session layer never registered (no session layer: tests, tools) cannot carry calls.
    engine::NetworkView* view = networkView();
    return view && view->viewId() != 0 ? view : nullptr;
}

// Without a session the count is 1, so the local player's own report ends each wait.
int SinglePlayerLevelManager::SessionPlayerCount() const {
    if (engine::Network* net = engine::Network::Current())
        if (const engine::NetSession* s = net->currentSession()) return s->playerCount();
    return 1;
}

LevelRoom* SinglePlayerLevelManager::CurrentRoom() const { return currentRoom.Get(); }

// ---- Level end.

float SinglePlayerLevelManager::DeathProgress() const {
    const LevelRoom* room = currentRoom.Get();
    // The last test keeps the divisor below positive, as numRooms is a plain static that callers
    // set.
    if (InArena() || !room || numRooms + 1 <= 0) return 0;
    // With numRooms 21, roomNum 11 gives 11 / 22 = 0.5. Even roomNum 21 gives 21 / 22, less than
    // 1, so a death in the last planned room still counts as a failed level in EndLevelAsync.
    return std::clamp(static_cast<float>(room->roomNum) / static_cast<float>(numRooms + 1), 0.0f, 1.0f);
}

void SinglePlayerLevelManager::FailLevel() { EndLevel(DeathProgress()); }

void SinglePlayerLevelManager::EndLevel(float progress) {
    Util::LogFormat("Ending level (node {}) with progress {}", nodeId, progress);
    StartSequence(EndLevelAsync(progress));
}

engine::Sequence SinglePlayerLevelManager::EndLevelAsync(float progress) {
    // The first request decides the progress: a death reported while a completed level is closing
    // changes nothing, and the reverse holds too. The flag is set before the first wait so that
    // this also covers the failure delay.
    if (endingLevel) co_return;
    endingLevel = true;
    if (progress < 1) co_await engine::Wait::Seconds(kFailedLevelDelay);

    if (SinglePlayerNetworkedPlayer* me = SinglePlayerNetworkedPlayer::myPlayer()) {
        // The character is destroyed while the session is still there; LeaveSession follows
        // further down.
        engine::Network* net = engine::Network::Current();
        if (me->GetNetworkView() && net) net->Destroy(&me->gameObject());
    }
    // Stored before the callback, so onLevelEnded can already read both results.
    lastPlayedLevel = nodeId;
    lastPlayedProgress = progress;
    if (onLevelEnded) onLevelEnded(progress);
    MenusController* menus = MenusController::Instance();
    if (menus) menus->OpenDeathMenu();
    if (engine::Network* net = engine::Network::Current(); net && net->currentSession()) net->LeaveSession();
    co_await engine::Wait::Seconds(kLeaveDelay);

    // Looked up again because the menus may have gone during the wait above.
    if ((menus = MenusController::Instance())) menus->LevelDidEnd(nodeId, progress);
    // Only now that the result is saved: a run killed before this resumes rather than losing it.
    SuspendRecord::Remove();
    // Cleared before the unload is requested, the last step of the sequence.
    endingLevel = false;
    if (SinglePlayerWorldManager* worlds = SinglePlayerWorldManager::Instance()) worlds->UnloadLevel();
}

// ---- Queries and remote calls.

engine::Vec3 SinglePlayerLevelManager::FilterPosition(engine::Vec3 input) const {
    LevelRoom* room = currentRoom.Get();
    return room ? room->FilterPosition(input) : input;
}

engine::Vec3 SinglePlayerLevelManager::FilterCameraPosition(engine::Vec3 input) const {
    const LevelRoom* room = currentRoom.Get();
    return room ? room->FilterCameraPosition(input) : input;
}

// This handler and the two below run either through the network or as direct calls from the
// sequences, and do no more than record the player; the waiting coroutine notices on a later
// check.
void SinglePlayerLevelManager::PlayerReady(engine::NetPlayer player) { AddOnce(readyPlayers, player); }
void SinglePlayerLevelManager::ReportReadyForTransition(engine::NetPlayer player) {
    AddOnce(playersReadyForTransition, player);
}
void SinglePlayerLevelManager::ReportPlayerTransitioned(engine::NetPlayer player) { AddOnce(transitionedPlayers, player); }
