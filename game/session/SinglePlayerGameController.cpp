/*
 * Drives a level start as a chain of network callbacks rather than one call. StartGame either
 * creates the session at once or parks itself in onConnect and reconnects, and OnConnectionReady
 * later runs the parked call. The level's data travels only inside the session's properties:
 * BuildRoomCustomProperties writes them, and OnJoinedSession parses them, passes them to
 * SinglePlayerLevelManager and then loads the world. The callbacks arrive only while this object
 * is registered as a listener, which OnSingletonCreate and OnDestroy handle. connectionAttempts
 * links Connect with the retry logic and goes back to zero once a connection is ready.
 */
#include "session/SinglePlayerGameController.h"

#include <fmt/format.h>

#include "content/TemplateLibrary.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "core/Time.h"
#include "net/DeviceId.h"
#include "net/Network.h"
#include "net/SessionOptions.h"
#include "progression/PerkManager.h"
#include "progression/TavPlayerPrefs.h"
#include "services/AnalyticsManager.h"
#include "services/GameOptions.h"
#include "services/Util.h"
#include "session/SinglePlayerLevelManager.h"
#include "session/SinglePlayerWorldManager.h"
#include "session/SuspendRecord.h"
#include "store/PreferenceStore.h"
#include "ui/MenusController.h"

namespace {
// Seconds since the last node press, for the analytics events: a press at 12.5 read at 14.0 gives
// 1.5. With no press recorded, nodePressTime is 0 and the result is the whole game time so far.
float Duration() { return static_cast<float>(engine::Time::time()) - SinglePlayerGameController::nodePressTime; }
} // namespace

void SinglePlayerGameController::Describe(engine::TypeBuilder<SinglePlayerGameController>& t) {
    DescribeSingleton(t);
    t.Field("networkVersion", &SinglePlayerGameController::networkVersion);
}

// Registers as listener before calling Connect, so that no result of the first attempt can be
// missed.
void SinglePlayerGameController::OnSingletonCreate() {
    if (engine::Network* net = engine::Network::Current()) {
        net->AddListener(this);
        listening_ = true;
    }
    Connect();
    GameOptions::ApplyFrameRateCap(); // the player's cap, not a fixed 60
    // The flag is static, so a second instance in the same process does not report the memory
    // again.
    if (!loggedDeviceMemory) {
        engine::Log::InfoF("Graphics device memory {}", graphicsMemoryMegabytes);
        AnalyticsManager::CustomEvent("graphicsDeviceMemory", {{"Memory", graphicsMemoryMegabytes}});
        loggedDeviceMemory = true;
    }
    // Outside the once-only block, so it applies on every creation. Exactly 512 MB still gets the
    // cap of 200; the default of 1024 leaves maximumShaderLod at -1.
    if (graphicsMemoryMegabytes <= kLowMemoryMegabytes) maximumShaderLod = kLowMemoryShaderLod;
}

void SinglePlayerGameController::OnDestroy() {
    // An instance created without a network never registered, so it has nothing to remove.
    if (!listening_) return;
    if (engine::Network* net = engine::Network::Current()) net->RemoveListener(this);
    listening_ = false;
}

// Does nothing when already connected, so a late retry is harmless and does not count as an
// attempt. The count goes up before the connect call, so OnConnectionFailed sees the number of the
// attempt that failed.
void SinglePlayerGameController::Connect() {
    engine::Network* net = engine::Network::Current();
    if (!net || net->IsConnected()) return;
    net->SetOfflineMode(true);
    ++connectionAttempts;
    net->SetAuthValues(engine::AuthValues{engine::DeviceId::Current()});
    net->SetPlayerName(fmt::format("Player {}", Util::CreateShortId()));
    net->Connect(kRegion, networkVersion);
}

void SinglePlayerGameController::Disconnect() {
    if (engine::Network* net = engine::Network::Current()) net->Disconnect();
}

void SinglePlayerGameController::OnConnectionFailed(std::string_view reason) {
    // The first attempt counts as 1, so failures 1 to 4 each schedule a retry and the fifth, 5 <=
    // 4 being false, ends in the error. A pending onConnect is kept either way.
    if (connectionAttempts <= kMaxRetries) {
        engine::Log::WarningF("Connection attempt {} failed: {}", connectionAttempts, reason);
        StartSequence(RetryConnect());
        return;
    }
    engine::Log::Error("Network connection error");
}

engine::Sequence SinglePlayerGameController::RetryConnect() {
    co_await engine::Wait::Seconds(kRetryDelay);
    Connect();
}

void SinglePlayerGameController::OnConnectionReady() {
    connectionAttempts = 0;
    if (onConnect) {
        // Moved out and cleared before the call, because the action is normally StartGame, which
        // may store a new onConnect while it runs. Clearing afterwards would discard that new
        // request.
        auto action = std::move(onConnect);
        onConnect = nullptr;
        action();
    }
}

// The same nine keys as in BuildRoomCustomProperties and ParseRoomCustomProperties; a key added or
// renamed in one place has to change in all three.
const std::vector<std::string>& SinglePlayerGameController::PropertyNames() {
    static const std::vector<std::string> names{"nodeId",         "world",         "numRooms",
                                                "difficultyCurve", "minDifficulty", "maxDifficulty",
                                                "enemyChoices",   "midBossEnemies", "endBossEnemies"};
    return names;
}

// The keys are plain strings matched again on parsing. A misspelt one raises no error: the level
// just runs with that property's default.
engine::PropertyTable SinglePlayerGameController::BuildRoomCustomProperties(const LevelParameters& level) {
    engine::PropertyTable p;
    p.Set("nodeId", level.nodeID);
    p.Set("world", level.worldType);
    p.Set("numRooms", level.numRooms);
    p.Set("difficultyCurve", level.difficultyProgression);
    p.Set("minDifficulty", level.minDifficulty);
    p.Set("maxDifficulty", level.maxDifficulty);
    // Each enemy choice becomes its own small table, so the list is stored as an array of records
    // under one key.
    engine::PropertyValue::Records choices;
    for (const EnemyChoice& c : level.enemyChoices) {
        engine::PropertyTable r;
        r.Set("type", c.type);
        r.Set("minProgress", c.minProgress);
        r.Set("maxProgress", c.maxProgress);
        choices.push_back(std::move(r));
    }
    p.Set("enemyChoices", std::move(choices));
    p.Set("midBossEnemies", engine::PropertyValue(level.midBossEnemies));
    p.Set("endBossEnemies", engine::PropertyValue(level.endBossEnemies));
    return p;
}

void SinglePlayerGameController::ParseRoomCustomProperties(
    const engine::PropertyTable& properties, int32_t& nodeId, E_WORLD& worldType, int32_t& numRooms,
    engine::Curve& difficultyCurve, float& minDifficulty, float& maxDifficulty, std::vector<EnemyChoice>& enemyChoices,
    std::vector<E_ENEMY_TYPE>& midBossEnemies, std::vector<E_ENEMY_TYPE>& endBossEnemies) {
    // Every output is set before any lookup, so a missing key leaves its default and nothing from
    // the caller's earlier values or lists survives.
    nodeId = -1;
    worldType = E_WORLD::FOREST;
    numRooms = 20;
    difficultyCurve = engine::Curve::Linear(0, 0, 1, 1);
    minDifficulty = 0;
    maxDifficulty = 0;
    enemyChoices.clear();
    midBossEnemies.clear();
    endBossEnemies.clear();
    properties.TryGet("nodeId", nodeId);
    properties.TryGet("world", worldType);
    properties.TryGet("numRooms", numRooms);
    properties.TryGet("difficultyCurve", difficultyCurve);
    properties.TryGet("minDifficulty", minDifficulty);
    properties.TryGet("maxDifficulty", maxDifficulty);
    engine::PropertyValue::Records records;
    if (properties.TryGet("enemyChoices", records))
        for (const engine::PropertyTable& r : records) {
            // A fresh object for each record, so a key missing from one record cannot pick up the
            // previous record's value.
            EnemyChoice c;
            r.TryGet("type", c.type);
            r.TryGet("minProgress", c.minProgress);
            r.TryGet("maxProgress", c.maxProgress);
            enemyChoices.push_back(c);
        }
    properties.TryGet("midBossEnemies", midBossEnemies);
    properties.TryGet("endBossEnemies", endBossEnemies);
}

void SinglePlayerGameController::StartGame(const LevelParameters& level) {
    engine::Network* net = engine::Network::Current();
    if (!net || !net->IsConnectedAndReady()) {
        AnalyticsManager::CustomEvent("startGameFailed", {{"nodeID", level.nodeID}, {"duration", Duration()}});
        // Captures the level by value, since the caller's reference may be gone when the
        // connection is ready. Set before Connect, so the ready callback finds it however early it
        // comes. A second press while waiting replaces the first, so only the latest level starts.
        onConnect = [this, level] { StartGame(level); };
        // Connect returns early on a connection that is up but not ready, so the old one is
        // dropped first.
        Disconnect();
        Connect();
        return;
    }
    engine::SessionOptions options;
    options.isVisible = false;
    options.isOpen = false;
    options.publishUserId = true;
    options.maxPlayers = 1;
    options.customProperties = BuildRoomCustomProperties(level);
    options.lobbyPropertyNames = PropertyNames();
    // Reached only when the session is really being created, so a preset name survives the
    // reconnect path above and is used by the deferred call.
    std::string name = nextSessionName.empty() ? Util::CreateShortId() : nextSessionName;
    nextSessionName.clear();
    net->CreateSession(name, options);
    AnalyticsManager::CustomEvent("startGameLaunched", {{"nodeID", level.nodeID}, {"duration", Duration()}});
}

void SinglePlayerGameController::OnJoinedSession() {
    engine::Network* net = engine::Network::Current();
    if (!net || !net->currentSession()) return;
    // Left uninitialised here; ParseRoomCustomProperties assigns each of them, even for an empty
    // table.
    int32_t nodeId;
    E_WORLD worldType;
    int32_t numRooms;
    engine::Curve curve;
    float minD, maxD;
    std::vector<EnemyChoice> choices;
    std::vector<E_ENEMY_TYPE> midBoss, endBoss;
    ParseRoomCustomProperties(net->currentSession()->properties(), nodeId, worldType, numRooms, curve, minD, maxD,
                              choices, midBoss, endBoss);
    AnalyticsManager::CustomEvent("onJoinedRoom", {{"nodeID", nodeId}, {"duration", Duration()}});
    // Must come before LoadLevel, so the level's settings are in place by the time the world scene
    // starts.
    SinglePlayerLevelManager::SetProperties(nodeId, worldType, numRooms, curve, minD, maxD, choices, midBoss, endBoss);
    LoadLevel(worldType);
}

void SinglePlayerGameController::LoadLevel(E_WORLD worldType) {
    if (SinglePlayerWorldManager* worlds = SinglePlayerWorldManager::Instance()) worlds->LoadLevel(worldType);
    else engine::Log::Error("No SinglePlayerWorldManager to load the level's world");
}

void SinglePlayerGameController::DismissLoadingScreen() {
    if (MenusController* menus = MenusController::Instance()) menus->CloseLoadingScreen();
}

void SinglePlayerGameController::InitGameplay() {
    // Instantiated before the perk reset, so the reset acts on whichever PerkManager exists once
    // the prefab is in.
    if (engine::TemplateLibrary* lib = engine::TemplateLibrary::Current()) lib->Instantiate(kGameplayPrefab);
    if (PerkManager* perks = PerkManager::Instance()) perks->Reset();
}

void SinglePlayerGameController::ResetGame() {
    engine::PreferenceStore& store = engine::PreferenceStore::Current();
    store.DeleteAll();
    TavPlayerPrefs::ClearCache(); // pending doubles would bring keys back
    // Saved only after both the store and the cache are emptied, so what gets written is the empty
    // state. Quitting comes last, when the suspend record is gone too.
    store.Save();
    SuspendRecord::Remove();
    if (engine::Runtime* rt = engine::Runtime::Current()) rt->RequestQuit();
}
