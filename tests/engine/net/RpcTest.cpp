/*
 * Sends remote calls through a NetworkView in an offline session and checks which component
 * handlers run, in what order, and which calls the session records for replay. RegisterHandlers
 * ties method names to member functions per component type; a call is matched by name against the
 * components on the view's object, and its arguments must fit every matching handler before one
 * runs. Handlers append to the shared calls list, which SetUp clears before each Rpc test, so that
 * list shows both delivery and order. The last test stands apart and covers how player names are
 * cut to their inline capacity.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "NetWorld.h"
#include "core/GameObject.h"
#include "core/Runtime.h"
#include "core/Sequence.h"
#include "net/NetworkView.h"
#include "net/RpcRegistry.h"

using engine::Component;
using engine::GameObject;
using engine::NetPlayer;
using engine::NetworkView;
using engine::Quat;
using engine::RpcRegistry;
using engine::RpcTarget;
using engine::RpcValue;
using engine::Vec3;
using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::NetWorld;

namespace {

// Enum arguments travel as ints: Spark arrives as 3, and a float sent in its place is refused with
// "expected int".
enum class Effect : int32_t { None = 0, Spark = 3 };

std::vector<std::string> calls; // what the handlers did, in order

class Shooter : public Component {
public:
    void RPC_Hit(int32_t damage, Vec3 at) { calls.push_back(fmt::format("shooter hit {} {}", damage, at.x)); }
    void Describe(const std::string& text, bool flag, float f, Quat q, Effect e, const NetPlayer& who) {
        calls.push_back(
            fmt::format("{} {} {} {} {} {}", text, flag, f, q.w, static_cast<int>(e), who.nickName.view()));
    }
    // Sends on from inside a handler, as a killing hit sends Die from inside Damage.
    void Chain(int32_t damage) {
        // Logged before the nested send, so the list can show that the inner call runs to its end
        // while Chain is still active.
        calls.push_back("chain");
        gameObject().GetComponent<NetworkView>()->RPC("RPC_Hit", RpcTarget::AllBuffered, damage, Vec3(0));
    }
    // The tag is taken by value because it is used again after the wait. The coroutine then owns
    // its copy, while a reference could outlive the caller's string.
    engine::Sequence Delayed(std::string tag) {
        calls.push_back("delayed " + tag);
        co_await engine::Wait::NextFrame();
        calls.push_back("delayed later " + tag);
    }
};

// Shares the name RPC_Hit with Shooter, so one call has two receivers on the same object.
class Shield : public Component {
public:
    void RPC_Hit(int32_t damage, Vec3) { calls.push_back(fmt::format("shield hit {}", damage)); }
    void Absorb(float amount) { calls.push_back(fmt::format("absorb {}", amount)); }
};

// Ping is virtual, so the pointer &Body::Ping runs the override when it is called on a Boss.
class Body : public Component {
public:
    virtual void Ping() { calls.push_back("body ping"); }
};

class Boss : public Body {
public:
    void Ping() override { calls.push_back("boss ping"); }
};

class Fragile : public Component {
public:
    void Break() { calls.push_back("fragile break"); }
};

// Destroys the object's Fragile component, which handles the same call after it.
class Breaker : public Component {
public:
    void Break() {
        calls.push_back("break");
        engine::Runtime::Destroy(gameObject().GetComponent<Fragile>());
    }
};

// Registered but not added to any object here, which gives a name that is known and yet has no
// handler on the target.
class Unrelated : public Component {
public:
    void OnlyHere() {}
};

// Runs before each Rpc test, so the same pairs are registered again whenever several tests share a
// process. The tests still expect one run per component.
void RegisterHandlers() {
    RpcRegistry::Register<Shooter>("RPC_Hit", &Shooter::RPC_Hit);
    RpcRegistry::Register<Shooter>("Describe", &Shooter::Describe);
    RpcRegistry::Register<Shooter>("Chain", &Shooter::Chain);
    RpcRegistry::Register<Shooter>("Delayed", &Shooter::Delayed);
    RpcRegistry::Register<Shield>("RPC_Hit", &Shield::RPC_Hit);
    // Without a template argument the component type comes from the member pointer, here Body. The
    // next line has to name Boss itself, since its pointer also belongs to Body.
    RpcRegistry::Register("Ping", &Body::Ping);
    RpcRegistry::Register<Boss>("Ping", &Body::Ping); // both registered: a Boss still runs once
    RpcRegistry::Register<Breaker>("Break", &Breaker::Break);
    RpcRegistry::Register<Fragile>("Break", &Fragile::Break);
    // The same name with different parameters on two types that share an object.
    RpcRegistry::Register<Shooter>("Mixed", &Shooter::RPC_Hit);
    RpcRegistry::Register<Shield>("Mixed", &Shield::Absorb);
    RpcRegistry::Register<Unrelated>("OnlyHere", &Unrelated::OnlyHere);
}

class Rpc : public testing::Test {
protected:
    void SetUp() override {
        RegisterHandlers();
        calls.clear();
        w.net.SetPlayerName("Me");
        w.EnterSession();
        object = w.world.Create("Enemy");
        view = object->AddComponent<NetworkView>();
        object->AddComponent<Shooter>();
        object->AddComponent<Shield>();
    }
    // Refers to the session's own record, so each call sees its current content. It needs an open
    // session, because currentSession() is null outside one.
    const std::vector<engine::BufferedCall>& buffered() { return w.net.currentSession()->bufferedCalls(); }

    NetWorld w;
    GameObject* object = nullptr;
    NetworkView* view = nullptr;
};

TEST_F(Rpc, ToAllRunsOnEveryHandlingComponentInsideTheCall) {
    view->RPC("RPC_Hit", RpcTarget::All, 25, Vec3(2, 0, 0));
    EXPECT_THAT(calls, ElementsAre("shooter hit 25 2", "shield hit 25"));
    EXPECT_THAT(buffered(), IsEmpty());

    calls.clear();
    // A string literal and an enum are passed as they are, although one handler parameter is a
    // std::string. In the expected text, 1 is q.w and 3 is the number of Spark.
    view->RPC("Describe", RpcTarget::All, "text", true, 0.5f, Quat(1, 0, 0, 0), Effect::Spark,
              w.net.localPlayer());
    EXPECT_THAT(calls, ElementsAre("text true 0.5 1 3 Me"));
}

TEST_F(Rpc, ToOthersReachesNobodyAndBufferedCallsAreRecordedInSendOrder) {
    // Offline there is no other player, so this neither runs a handler nor leaves a record.
    view->RPC("RPC_Hit", RpcTarget::Others, 5, Vec3(0));
    EXPECT_THAT(calls, IsEmpty());
    EXPECT_THAT(buffered(), IsEmpty());

    view->RPC("Chain", RpcTarget::AllBuffered, 7);
    EXPECT_THAT(calls, ElementsAre("chain", "shooter hit 7 0", "shield hit 7"));
    // Chain stands ahead of the RPC_Hit it sent, so a call is recorded before its handlers run.
    // Recording afterwards would put the inner call first and reverse the order for a replay.
    ASSERT_EQ(buffered().size(), 2u);
    EXPECT_EQ(buffered()[0].viewId, view->viewId());
    EXPECT_EQ(buffered()[0].method, "Chain");
    EXPECT_THAT(buffered()[0].args, ElementsAre(RpcValue(int32_t{7})));
    EXPECT_EQ(buffered()[1].method, "RPC_Hit");
    EXPECT_THAT(buffered()[1].args, ElementsAre(RpcValue(int32_t{7}), RpcValue(Vec3(0))));

    // No step follows: the records must be gone as soon as Destroy returns.
    engine::Runtime::Destroy(object);
    EXPECT_THAT(buffered(), IsEmpty()) << "a destroyed view has nothing left to replay";
}

TEST_F(Rpc, EachComponentRunsOneHandlerAndDestroyedOnesAreSkipped) {
    GameObject* boss = w.world.Create("Boss");
    auto* bossView = boss->AddComponent<NetworkView>();
    boss->AddComponent<Boss>();
    // The Boss matches its own registration and its base's, yet adds only one line. The plain Body
    // beside it is a component in its own right and adds the second.
    boss->AddComponent<Body>();
    bossView->RPC("Ping", RpcTarget::All);
    EXPECT_THAT(calls, ElementsAre("boss ping", "body ping"));

    calls.clear();
    GameObject* o = w.world.Create("Breakable");
    auto* v = o->AddComponent<NetworkView>();
    o->AddComponent<Breaker>();
    o->AddComponent<Fragile>();
    v->RPC("Break", RpcTarget::All);
    EXPECT_THAT(calls, ElementsAre("break"));
}

TEST_F(Rpc, HandlersReturningASequenceHaveItStarted) {
    // The handler runs up to its first wait inside this call; the part after the wait needs the
    // next step.
    view->RPC("Delayed", RpcTarget::All, std::string("now"));
    EXPECT_THAT(calls, ElementsAre("delayed now"));
    w.world.Step();
    EXPECT_THAT(calls, ElementsAre("delayed now", "delayed later now"));
}

// One call that must be refused: the method, its packed arguments, and the text that ends the
// error line.
struct BadCall {
    const char* method;
    std::vector<RpcValue> args;
    const char* fault;
};

TEST_F(Rpc, BadCallsWriteOneErrorLineAndAreDropped) {
    object->AddComponent<Breaker>(); // "Break" exists, so the signature check has something to refuse
    const BadCall cases[] = {
        {"Nope", {}, "no component type has such a method"},
        {"OnlyHere", {}, "no component of this object handles it"},
        {"RPC_Hit", {int32_t{1}}, "expects 2 arguments (int, Vec3), got 1 (int)"},
        {"RPC_Hit",
         {int32_t{1}, Vec3(0), int32_t{2}},
         "expects 2 arguments (int, Vec3), got 3 (int, Vec3, int)"},
        {"RPC_Hit", {1.0f, Vec3(0)}, "argument 1 is float, expected int"},
        {"Describe",
         {std::string("t"), true, 1.0f, Quat(1, 0, 0, 0), 1.0f, w.net.localPlayer()},
         "argument 5 is float, expected int"},
        {"Break", {std::string("x")}, "expects 0 arguments (), got 1 (string)"},
        // Shooter's handler fits, Shield's does not: nobody runs.
        {"Mixed", {int32_t{1}, Vec3(0)}, "expects 1 argument (float), got 2 (int, Vec3)"},
    };
    for (const BadCall& c : cases) {
        const std::string expected = fmt::format("remote call '{}' on 'Enemy' (view {}) dropped: {}",
                                                 c.method, view->viewId(), c.fault);
        // The log is emptied for each case so that exactly one line can be demanded, and the error
        // is announced before the call that causes it.
        w.world.ClearLog();
        w.world.ExpectError(expected);
        // AllBuffered is used so that a call dropped too late would show up in the record as well
        // as in the handlers' list.
        view->Send(c.method, RpcTarget::AllBuffered, c.args);
        ASSERT_EQ(w.world.logLines().size(), 1u) << c.method;
        EXPECT_EQ(w.world.logLines()[0], "error: " + expected);
        EXPECT_THAT(calls, IsEmpty()) << c.method;
        EXPECT_THAT(buffered(), IsEmpty()) << c.method;
    }
}

} // namespace

// Player names ride along in remote-call arguments inside the record: longer ones are cut at the
// capacity, never inside a character.
TEST(NetPlayerNames, AreKeptInlineAndCutOnACharacterBoundary) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The capacity is 5 bytes. "abcd" and a two-byte character need 6, so the whole character
    // goes; "ab" and a three-byte one make exactly 5 and fit; "abc" and a three-byte one need 6
    // and leave "abc".
    for (const Case& c : {Case{"", ""}, Case{"abc", "abc"}, Case{"abcdef", "abcde"}, Case{"abcd\xc3\xa9", "abcd"},
                          Case{"ab\xe2\x82\xac", "ab\xe2\x82\xac"}, Case{"abc\xe2\x82\xac", "abc"}}) {
        const engine::InlineString<5> s = c.in;
        EXPECT_EQ(s, c.out) << c.in;
        EXPECT_EQ(std::string(s.c_str()), c.out);
    }
    NetPlayer p;
    // Every letter is one byte, so no character boundary moves the cut and the size must equal the
    // capacity exactly.
    p.nickName = std::string(100, 'x');
    EXPECT_EQ(p.nickName.size(), decltype(p.nickName)::capacity());
}
