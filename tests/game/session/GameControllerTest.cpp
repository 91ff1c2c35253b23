// The session controller against the offline session layer: the connection with its retries, the
// deferred start when the connection is not ready, and the chain from StartGame to the level
// manager's parameters and the world scene load.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameObject.h"
#include "core/Runtime.h"
#include "net/DeviceId.h"
#include "net/Network.h"
#include "services/AnalyticsManager.h"
#include "session/SinglePlayerGameController.h"
#include "session/SinglePlayerLevelManager.h"
#include "session/SinglePlayerWorldManager.h"
#include "support/HeadlessWorld.h"

namespace {

using Controller = SinglePlayerGameController;

// A level whose nine parameters all differ from the session defaults.
LevelParameters SampleLevel() {
    // Both boss lists and the two enemy choices have different contents, so a mix-up between
    // properties shows as a mismatch.
    LevelParameters l;
    l.nodeID = 7;
    l.worldType = E_WORLD::FOREST;
    l.numRooms = 12;
    l.difficultyProgression = engine::Curve::EaseInOut(0, 0, 1, 1);
    l.minDifficulty = 2.5f;
    l.maxDifficulty = 9;
    l.enemyChoices = {{E_ENEMY_TYPE::GRUNT, 0, 1}, {E_ENEMY_TYPE::TURRET, 0.25f, 0.75f}};
    l.midBossEnemies = {E_ENEMY_TYPE::HAMBERDER_MINIBOSS};
    l.endBossEnemies = {E_ENEMY_TYPE::TANK_BOSS, E_ENEMY_TYPE::GRUNT};
    return l;
}

// What ParseRoomCustomProperties wrote, gathered for comparison.
struct Parsed {
    int32_t nodeId = 0;
    E_WORLD world = E_WORLD::FOREST;
    int32_t numRooms = 0;
    engine::Curve curve;
    // Starts at -1, which neither the sample level nor the defaults use, so an output left
    // unwritten is caught.
    float minD = -1, maxD = -1;
    std::vector<EnemyChoice> choices;
    std::vector<E_ENEMY_TYPE> midBoss, endBoss;
};

// Runs the parser, which returns its nine results through reference parameters, and gathers them
// in one value that ExpectLevel can compare.
Parsed Parse(const engine::PropertyTable& p) {
    Parsed r;
    // Outputs start dirty: the defaults must be written, not inherited from the caller.
    r.choices = {{E_ENEMY_TYPE::WASP, 0, 0}};
    r.midBoss = r.endBoss = {E_ENEMY_TYPE::WASP};
    Controller::ParseRoomCustomProperties(p, r.nodeId, r.world, r.numRooms, r.curve, r.minD, r.maxD,
                                          r.choices, r.midBoss, r.endBoss);
    return r;
}

// Compares field by field with EXPECT, so one run reports each property that differs instead of
// stopping at the first.
void ExpectLevel(const Parsed& got, const LevelParameters& want) {
    EXPECT_EQ(got.nodeId, want.nodeID);
    EXPECT_EQ(got.world, want.worldType);
    EXPECT_EQ(got.numRooms, want.numRooms);
    EXPECT_EQ(got.curve, want.difficultyProgression);
    EXPECT_EQ(got.minD, want.minDifficulty);
    EXPECT_EQ(got.maxD, want.maxDifficulty);
    EXPECT_EQ(got.choices, want.enemyChoices);
    EXPECT_EQ(got.midBoss, want.midBossEnemies);
    EXPECT_EQ(got.endBoss, want.endBossEnemies);
}

// The level a session of only defaults describes.
LevelParameters SessionDefaults() {
    // Fields not set here keep the LevelParameters defaults; the node and the room count are where
    // a session departs from them.
    LevelParameters l;
    l.nodeID = -1;
    l.numRooms = 20; // not the level content's 30
    return l;
}

TEST(ParseRoomCustomProperties, RoundTripsEveryPropertyAndEachMissingKeyTakesItsDefault) {
    const LevelParameters level = SampleLevel();
    const engine::PropertyTable full = Controller::BuildRoomCustomProperties(level);
    ASSERT_EQ(full.size(), 9u);
    std::vector<std::string> keys;
    for (const auto& [key, value] : full)
        keys.push_back(key);
    // The order is relied on below, where a key's index picks the matching entry of fallBack.
    EXPECT_EQ(keys, Controller::PropertyNames()) << "written in table order";
    ExpectLevel(Parse(full), level);
    ExpectLevel(Parse({}), SessionDefaults());

    // One key missing at a time: only that output falls back.
    const LevelParameters defaults = SessionDefaults();
    // One entry per property, in the order of PropertyNames(). Entry i copies the default of key i
    // into the expected level, so a new property needs its entry at the same position.
    const std::vector<void (*)(LevelParameters&, const LevelParameters&)> fallBack = {
        [](LevelParameters& l, const LevelParameters& d) { l.nodeID = d.nodeID; },
        [](LevelParameters& l, const LevelParameters& d) { l.worldType = d.worldType; },
        [](LevelParameters& l, const LevelParameters& d) { l.numRooms = d.numRooms; },
        [](LevelParameters& l, const LevelParameters& d) {
            l.difficultyProgression = d.difficultyProgression;
        },
        [](LevelParameters& l, const LevelParameters& d) { l.minDifficulty = d.minDifficulty; },
        [](LevelParameters& l, const LevelParameters& d) { l.maxDifficulty = d.maxDifficulty; },
        [](LevelParameters& l, const LevelParameters& d) { l.enemyChoices = d.enemyChoices; },
        [](LevelParameters& l, const LevelParameters& d) { l.midBossEnemies = d.midBossEnemies; },
        [](LevelParameters& l, const LevelParameters& d) { l.endBossEnemies = d.endBossEnemies; },
    };
    ASSERT_EQ(fallBack.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i]);
        // A fresh copy of the full table for each key, so that exactly one is missing at a time.
        engine::PropertyTable partial = full;
        ASSERT_TRUE(partial.Remove(keys[i]));
        LevelParameters want = level;
        fallBack[i](want, defaults);
        ExpectLevel(Parse(partial), want);
    }

    // A value of the wrong type is treated as missing rather than misread.
    engine::PropertyTable wrong = full;
    wrong.Set("numRooms", "twelve");
    // An integer is not converted for a float property: the result is the default 0, not 3.
    wrong.Set("minDifficulty", int32_t{3});
    const Parsed p = Parse(wrong);
    EXPECT_EQ(p.numRooms, 20);
    EXPECT_EQ(p.minD, 0.0f);
    EXPECT_EQ(p.nodeId, 7);
}

// A headless world with the offline session layer and the process-wide managers the chain needs.
struct SessionWorld : ::testing::Test {
    testing_support::HeadlessWorld w;
    engine::Network net;
    // Build indices in the order the loader was asked for them; the tests use it to see which
    // scene was requested and how often.
    std::vector<int> loadedScenes;
    Controller* controller = nullptr;

    SessionWorld() {
        net.Attach(w.runtime());
        engine::Network::SetCurrent(&net);
        w.runtime().SetScenes({{0, "WorldMap", ""}, {1, "Forest", ""}});
        // Records the request and reports success, so a load completes without any scene content.
        w.runtime().SetSceneLoader([this](engine::Runtime&, const engine::SceneInfo& s) {
            loadedScenes.push_back(s.buildIndex);
            return true;
        });
        // The event list and the next session name are static and outlast a test; leftovers would
        // show up in the comparisons of the next one.
        AnalyticsManager::ClearRecentEvents();
        Controller::nextSessionName.clear();
    }
    ~SessionWorld() override {
        // The controller goes with the runtime, after the session layer: it must not call back.
        engine::Network::SetCurrent(nullptr);
    }

    // Both managers survive the world scene load, as they do in the game.
    void Create(int failures = 0) {
        // Must come before the object is activated, because the controller makes its first
        // connection attempt on activation.
        net.FailNextConnects(failures, "timeout");
        engine::GameObject* o = w.Create("Session");
        // Kept inactive while the components are added, so that the survival flags and the world
        // definitions are in place before either manager wakes up.
        o->SetActive(false);
        auto* worlds = o->AddComponent<SinglePlayerWorldManager>();
        worlds->dontDestroyOnLoad = true;
        // Ties the forest world to build index 1, the "Forest" scene registered in the
        // constructor.
        worlds->worldDefinitions = {{E_WORLD::FOREST, 1}};
        controller = o->AddComponent<Controller>();
        controller->dontDestroyOnLoad = true;
        o->SetActive(true);
    }

    // Leaves out graphicsDeviceMemory, so the tests can compare the session's own events as an
    // exact sequence.
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const auto& e : AnalyticsManager::RecentEvents())
            if (e.name != "graphicsDeviceMemory") names.push_back(e.name);
        return names;
    }
};

TEST_F(SessionWorld, ConnectsOfflineAsTheDevice) {
    Create();
    EXPECT_TRUE(net.offlineMode());
    EXPECT_EQ(net.authValues().userId, engine::DeviceId::Current());
    // rfind with position 0 matches at the very start or not at all, so this tests for the prefix.
    EXPECT_EQ(net.playerName().rfind("Player ", 0), 0u);
    EXPECT_EQ(net.region(), Controller::kRegion);
    EXPECT_EQ(net.gameVersion(), controller->networkVersion);
    // The attempt is counted when it is made; the count returns to 0 once the connection is ready,
    // which takes a Step.
    EXPECT_EQ(controller->connectionAttempts, 1);
    w.Step();
    EXPECT_TRUE(net.IsConnectedAndReady());
    EXPECT_EQ(controller->connectionAttempts, 0);
}

TEST_F(SessionWorld, FailedConnectionsAreRetriedOneSecondApartUpToFiveAttempts) {
    struct Case {
        int failures;
        bool ready;
        int attemptsAfter; // connectionAttempts once it settles
    };
    // Four failures leave the fifth attempt to succeed, and success resets the count to 0. Five
    // failures use up the attempts, so the count stays at 5. With nine, the four failures left
    // over are not reached.
    for (const Case c : {Case{1, true, 0}, Case{4, true, 0}, Case{5, false, 5}, Case{9, false, 5}}) {
        SCOPED_TRACE(c.failures);
        // Each case has its own world and network, so no retry scheduled by an earlier case can
        // run in a later one.
        testing_support::HeadlessWorld world;
        engine::Network n;
        n.Attach(world.runtime());
        engine::Network::SetCurrent(&n);
        n.FailNextConnects(c.failures, "timeout");
        // Announced up front for the cases that run out of attempts; the loop over the log lines
        // below still checks that the error appears exactly once.
        if (!c.ready) world.ExpectError("Network connection error");
        auto* ctl = world.Create("Session")->AddComponent<Controller>();
        world.Step(); // the first failure arrives
        EXPECT_EQ(ctl->connectionAttempts, 1);
        world.Advance(0.9);
        EXPECT_EQ(ctl->connectionAttempts, 1) << "no retry before a second has passed";
        // Four retries one second apart are over after roughly four seconds, so 8 more seconds
        // also give an unwanted sixth attempt time to show.
        world.Advance(8);
        EXPECT_EQ(n.IsConnectedAndReady(), c.ready);
        EXPECT_EQ(ctl->connectionAttempts, c.attemptsAfter);
        EXPECT_EQ(n.state() == engine::ConnectionState::Disconnected, !c.ready) << "no retry after the fifth";
        int errors = 0;
        for (const std::string& l : world.logLines())
            errors += l.find("Network connection error") != std::string::npos;
        EXPECT_EQ(errors, c.ready ? 0 : 1);
        // The local network ends with this pass and must not remain the current one. It is
        // detached before the controller is destroyed, as in the fixture's destructor.
        engine::Network::SetCurrent(nullptr);
        engine::Runtime::Destroy(&ctl->gameObject());
        world.Step();
    }
    // Back to the fixture's own network, which the loop had replaced.
    engine::Network::SetCurrent(&net);
}

TEST_F(SessionWorld, StartGameFromANodeCarriesTheLevelIntoTheLevelManagerAndLoadsItsWorld) {
    Create();
    w.Step();
    const LevelParameters level = SampleLevel();
    // Set before StartGame, which creates the session under this name.
    Controller::nextSessionName = "QX7K";
    controller->StartGame(level);
    // An ASSERT, since the steps below are counted from a join that is already under way.
    ASSERT_EQ(net.state(), engine::ConnectionState::JoiningSession);
    w.Step(); // entered: parsed, stored, world scene requested
    w.Step(); // the load completes
    ASSERT_TRUE(net.inSession());
    const engine::NetSession& s = *net.currentSession();
    EXPECT_EQ(s.name(), "QX7K");
    EXPECT_FALSE(s.isVisible());
    EXPECT_FALSE(s.isOpen());
    EXPECT_TRUE(s.publishUserId());
    EXPECT_EQ(s.maxPlayers(), 1);
    EXPECT_EQ(s.lobbyPropertyNames(), Controller::PropertyNames());
    EXPECT_TRUE(Controller::nextSessionName.empty()) << "the launch name is used once";

    using M = SinglePlayerLevelManager;
    // Parsed is filled by position, so the order here must match its fields. The two floats, and
    // likewise the two boss lists, could be swapped without a compile error.
    ExpectLevel(Parsed{M::nodeId, M::world, M::numRooms, M::difficultyCurve, M::minDifficulty,
                       M::maxDifficulty, M::enemyChoices, M::midBossEnemies, M::endBossEnemies},
                level);
    EXPECT_EQ(loadedScenes, std::vector<int>{1});
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"startGameLaunched", "onJoinedRoom", "loadLevel"}));
    // The world is sent as its number, which is 0 for FOREST.
    EXPECT_EQ(AnalyticsManager::RecentEvents().back().data["worldType"], 0);
}

TEST_F(SessionWorld, StartGameBeforeTheConnectionIsReadyReconnectsAndStartsOnceReady) {
    Create(1); // the first attempt fails: StartGame comes while the retry is pending
    w.Step();
    ASSERT_FALSE(net.IsConnectedAndReady());
    controller->StartGame(SampleLevel());
    // The start is remembered in onConnect, and the event says startGameFailed although the game
    // does start later.
    EXPECT_TRUE(controller->onConnect);
    EXPECT_EQ(EventNames(), std::vector<std::string>{"startGameFailed"});
    // A single Step is enough because StartGame connects again at once instead of waiting for the
    // retry due a second after the failure.
    w.Step(); // ready: the deferred start runs and creates the session
    EXPECT_FALSE(controller->onConnect) << "run once, then cleared";
    EXPECT_EQ(controller->connectionAttempts, 0);
    w.Step();
    ASSERT_TRUE(net.inSession());
    EXPECT_EQ(SinglePlayerLevelManager::nodeId, 7);
    // The retry still scheduled from the first failure finds the connection up and does nothing.
    w.Advance(2);
    EXPECT_TRUE(net.inSession());
    EXPECT_EQ(controller->connectionAttempts, 0);
    // One entry proves that the late retry did not start the game a second time.
    EXPECT_EQ(loadedScenes, std::vector<int>{1});
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"startGameFailed", "startGameLaunched", "onJoinedRoom",
                                                      "loadLevel"}));
}

TEST_F(SessionWorld, AWorldWithoutADefinitionLoadsNothing) {
    Create();
    w.Step();
    // Cleared after Create(), which fills in the forest entry, and before StartGame, which leads
    // to the lookup.
    SinglePlayerWorldManager::Instance()->worldDefinitions.clear();
    controller->StartGame(SampleLevel());
    w.Step(2);
    // The session is still entered; just the scene load is left out, and LoadLevel reports that by
    // returning false.
    EXPECT_TRUE(net.inSession());
    EXPECT_TRUE(loadedScenes.empty());
    EXPECT_FALSE(SinglePlayerWorldManager::Instance()->LoadLevel(E_WORLD::FOREST));
}

} // namespace
