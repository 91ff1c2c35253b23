/*
 * Follows a session from creation to leaving and checks the typed property table it carries.
 * LevelOptions fills one table with a value of each kind the tests need; it goes in through
 * CreateSession and is read back by type from the running session. CreateSession needs a ready
 * connection and only starts the join, so currentSession() stays null until the next world.Step(),
 * whereas LeaveSession changes the state within the call.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "NetWorld.h"
#include "math/Curve.h"
#include "net/PropertyValue.h"

using engine::ConnectionState;
using engine::Curve;
using engine::PropertyTable;
using engine::PropertyValue;
using engine::SessionOptions;
using testing::ElementsAre;
using testing_support::CallbackLog;
using testing_support::NetWorld;

namespace {

// The numbers have gaps, so an enum stored by position instead of by value would come back wrong:
// Spider is 2, not 1.
enum class Kind : int32_t { Grunt = 0, Spider = 2, Tank = 7 };

// Builds one element of the "enemyChoices" list as a table inside the table. Tables with the same
// entries compare equal, which the read-back test relies on.
PropertyTable Record(Kind kind, float lo, float hi) {
    PropertyTable r;
    r.Set("type", kind);
    r.Set("minProgress", lo);
    r.Set("maxProgress", hi);
    return r;
}

SessionOptions LevelOptions() {
    SessionOptions o;
    o.isVisible = false;
    o.isOpen = false;
    o.publishUserId = true;
    o.maxPlayers = 1;
    auto& p = o.customProperties;
    // The order of these calls matters: the table keeps it, and the tests compare the lobby names
    // and the first key against it.
    p.Set("nodeId", 12);
    p.Set("world", Kind::Grunt);
    p.Set("difficultyCurve", Curve::EaseInOut(0, 1, 1, 9));
    p.Set("minDifficulty", 1.5f);
    p.Set("label", "forest");
    p.Set("hard", true);
    p.Set("enemyChoices", PropertyValue::Records{Record(Kind::Spider, 0, 0.5f), Record(Kind::Tank, 0.5f, 1)});
    p.Set("endBossEnemies", std::vector<Kind>{Kind::Tank, Kind::Tank});
    // Walks the finished table, so it has to stay after the last Set; a key added below it would
    // be missing from the lobby names.
    for (const auto& [key, value] : p)
        o.lobbyPropertyNames.push_back(key);
    return o;
}

TEST(Session, CreatedWithOptionsAndReadBackTyped) {
    NetWorld w;
    CallbackLog log;
    w.net.AddListener(&log);
    w.net.SetPlayerName("Player abc");
    // The name and the user id are set before the session is created, and the local player is
    // expected to carry both once inside.
    w.net.SetAuthValues({"0123456789abcdef0123456789abcdef"});
    w.ConnectOffline();

    ASSERT_TRUE(w.net.CreateSession("K3Xq", LevelOptions()));
    EXPECT_EQ(w.net.state(), ConnectionState::JoiningSession);
    EXPECT_EQ(w.net.currentSession(), nullptr) << "entered only on the next frame";
    w.world.Step();
    EXPECT_THAT(log.calls, ElementsAre("connectedToMaster", "ready", "joined"));

    const engine::NetSession* s = w.net.currentSession();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name(), "K3Xq");
    EXPECT_FALSE(s->isVisible());
    EXPECT_FALSE(s->isOpen());
    EXPECT_TRUE(s->publishUserId());
    EXPECT_EQ(s->maxPlayers(), 1);
    EXPECT_THAT(s->lobbyPropertyNames(), ElementsAre("nodeId", "world", "difficultyCurve", "minDifficulty",
                                                     "label", "hard", "enemyChoices", "endBossEnemies"));
    ASSERT_EQ(s->playerCount(), 1);
    EXPECT_EQ(s->localPlayer().nickName, "Player abc");
    EXPECT_EQ(s->localPlayer().userId, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(s->masterClient(), w.net.localPlayer());

    const PropertyTable& p = s->properties();
    // The outputs start out different from the expected values, such as -1 against 12 and Tank
    // against Grunt, so a read that returned true without writing would be noticed.
    int32_t nodeId = -1;
    Kind world = Kind::Tank;
    Curve curve;
    float minDifficulty = 0;
    std::string label;
    bool hard = false;
    PropertyValue::Records choices;
    std::vector<Kind> endBoss;
    EXPECT_TRUE(p.TryGet("nodeId", nodeId));
    EXPECT_TRUE(p.TryGet("world", world));
    EXPECT_TRUE(p.TryGet("difficultyCurve", curve));
    EXPECT_TRUE(p.TryGet("minDifficulty", minDifficulty));
    EXPECT_TRUE(p.TryGet("label", label));
    EXPECT_TRUE(p.TryGet("hard", hard));
    EXPECT_TRUE(p.TryGet("enemyChoices", choices));
    EXPECT_TRUE(p.TryGet("endBossEnemies", endBoss));
    EXPECT_EQ(nodeId, 12);
    EXPECT_EQ(world, Kind::Grunt);
    EXPECT_EQ(curve, Curve::EaseInOut(0, 1, 1, 9));
    EXPECT_FLOAT_EQ(curve.Evaluate(1), 9);
    EXPECT_EQ(minDifficulty, 1.5f);
    EXPECT_EQ(label, "forest");
    EXPECT_TRUE(hard);
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[1], Record(Kind::Tank, 0.5f, 1));
    EXPECT_THAT(endBoss, ElementsAre(Kind::Tank, Kind::Tank));
    w.net.RemoveListener(&log);
}

TEST(Session, TypedReadsRefuseOtherTypesAndLeaveTheOutputAlone) {
    PropertyTable p = LevelOptions().customProperties;
    // These starting values differ from what the table holds under the keys tried, so finding them
    // unchanged shows that a refused read writes nothing.
    float f = -3;
    int32_t i = -1;
    std::vector<Kind> kinds{Kind::Grunt};
    EXPECT_FALSE(p.TryGet("nodeId", f)) << "ints are not read as floats";
    EXPECT_FALSE(p.TryGet("minDifficulty", i));
    // Both sides are lists, but a list of records is not read as a list of enums.
    EXPECT_FALSE(p.TryGet("enemyChoices", kinds));
    EXPECT_FALSE(p.TryGet("missing", i));
    EXPECT_EQ(f, -3);
    EXPECT_EQ(i, -1);
    EXPECT_THAT(kinds, ElementsAre(Kind::Grunt));
}

TEST(Session, PropertyChangesMergeInPlace) {
    NetWorld w;
    w.EnterSession(LevelOptions());
    engine::NetSession& s = *w.net.currentSession();
    PropertyTable changes;
    // One key exists already and one is new, so 8 entries become 9: "nodeId" goes from 12 to 13,
    // while "label", which is not among the changes, must survive.
    changes.Set("nodeId", 13);
    changes.Set("extra", 2.0f);
    s.SetProperties(changes);

    const PropertyTable& p = s.properties();
    ASSERT_EQ(p.size(), 9u);
    EXPECT_EQ(p.begin()->first, "nodeId") << "a replaced key keeps its place";
    EXPECT_EQ(*p.Find("nodeId")->Get<int32_t>(), 13);
    EXPECT_EQ(*p.Find("extra")->Get<float>(), 2.0f);
    EXPECT_EQ(*p.Find("label")->Get<std::string>(), "forest");
}

TEST(Session, CreateNeedsAReadyConnectionAndLeavingReturnsToReady) {
    NetWorld w;
    EXPECT_FALSE(w.net.CreateSession("A", {}));
    EXPECT_TRUE(w.world.SawLine("not ready"));
    EXPECT_FALSE(w.net.LeaveSession());

    CallbackLog log;
    w.net.AddListener(&log);
    w.EnterSession();
    EXPECT_FALSE(w.net.CreateSession("B", {})) << "already in a session";
    // Renaming during a session must also reach the player already in it, not just the next
    // session.
    w.net.SetPlayerName("Renamed");
    EXPECT_EQ(w.net.currentSession()->localPlayer().nickName, "Renamed");

    EXPECT_TRUE(w.net.LeaveSession());
    // Leaving goes back to Ready and not to Disconnected, so another session can be created
    // without connecting again.
    EXPECT_EQ(w.net.state(), ConnectionState::Ready);
    EXPECT_EQ(w.net.currentSession(), nullptr);
    w.world.Step();
    EXPECT_THAT(log.calls, ElementsAre("connectedToMaster", "ready", "joined", "left"));

    // Leaving before the join is reported abandons the join.
    log.calls.clear();
    ASSERT_TRUE(w.net.CreateSession("", {}));
    // No step has run since CreateSession, so the join is still pending. The call succeeds all the
    // same, and the log holds "left" with no "joined" before it.
    EXPECT_TRUE(w.net.LeaveSession());
    w.world.Step();
    EXPECT_THAT(log.calls, ElementsAre("left"));
    EXPECT_FALSE(w.net.inSession());

    // The abandoned join must not block this one. The step is needed before the name can be read,
    // because currentSession() is null until then.
    w.net.CreateSession("", {});
    w.world.Step();
    EXPECT_FALSE(w.net.currentSession()->name().empty()) << "an unnamed session gets a name";
    w.net.RemoveListener(&log);
}

} // namespace
