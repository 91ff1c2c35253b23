/*
 * Drives an offline session layer through connecting, failing and disconnecting, and checks the
 * exact order of the callbacks it reports. A Connect that is accepted changes the state at once,
 * but its result reaches the listeners during the next world.Step(), so the tests request, step,
 * and then compare the log. Each listener is declared after the NetWorld and so is destroyed
 * before it, which is why it has to be unregistered before the test returns.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "NetWorld.h"

using engine::ConnectionState;
using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::CallbackLog;
using testing_support::NetWorld;

namespace {

TEST(Connection, OfflineConnectReportsReadyOnTheNextFrame) {
    NetWorld w;
    CallbackLog log;
    w.net.AddListener(&log);
    w.net.SetOfflineMode(true);

    ASSERT_TRUE(w.net.Connect("us", "1.2"));
    EXPECT_EQ(w.net.state(), ConnectionState::Connecting);
    EXPECT_FALSE(w.net.IsConnected());
    EXPECT_THAT(log.calls, IsEmpty()) << "callbacks wait for the next frame";

    w.world.Step();
    EXPECT_THAT(log.calls, ElementsAre("connectedToMaster", "ready"));
    EXPECT_EQ(w.net.state(), ConnectionState::Ready);
    EXPECT_TRUE(w.net.IsConnectedAndReady());
    EXPECT_EQ(w.net.region(), "us");
    EXPECT_EQ(w.net.gameVersion(), "1.2");
    w.net.RemoveListener(&log);
}

TEST(Connection, FailuresCarryAReasonAndLeaveTheConnectionDown) {
    NetWorld w;
    CallbackLog log;
    w.net.AddListener(&log);

    // Without offline mode there is nothing to connect to.
    w.net.Connect("us", "1");
    w.world.Step();
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_THAT(log.calls[0], testing::StartsWith("failed: online play is not available"));
    EXPECT_EQ(w.net.state(), ConnectionState::Disconnected);

    // Injected failures come first; the attempt after them succeeds.
    log.calls.clear();
    w.net.SetOfflineMode(true);
    // Two failures are armed for three attempts: i = 0 and i = 1 report "timeout", and i = 2 finds
    // none left and gets through to "ready".
    w.net.FailNextConnects(2, "timeout");
    for (int i = 0; i < 3; ++i) {
        w.net.Connect("us", "1");
        w.world.Step();
    }
    EXPECT_THAT(log.calls, ElementsAre("failed: timeout", "failed: timeout", "connectedToMaster", "ready"));
    w.net.RemoveListener(&log);
}

TEST(Connection, DisconnectDropsPendingResultsAndConnectNeedsADownConnection) {
    NetWorld w;
    CallbackLog log;
    w.net.AddListener(&log);
    w.net.SetOfflineMode(true);

    w.net.Connect("us", "1");
    EXPECT_FALSE(w.net.Connect("us", "1")) << "already connecting";
    EXPECT_TRUE(w.world.SawLine("Connect ignored"));
    w.net.Disconnect();
    // Accepted because Disconnect has already brought the connection down, without a step in
    // between. Were the first attempt's result still queued, the log would show the connected pair
    // twice.
    w.net.Connect("us", "1"); // the reconnect of a failed session start
    w.world.Step();
    EXPECT_THAT(log.calls, ElementsAre("disconnected", "connectedToMaster", "ready"))
        << "the first attempt's result must not be reported after it was abandoned";
    w.net.RemoveListener(&log);
}

TEST(Connection, ListenersMayRemoveThemselvesAndStartRequestsFromACallback) {
    NetWorld w;
    struct Reconnector : engine::NetworkListener {
        engine::Network* net = nullptr;
        int failures = 0, ready = 0;
        void OnConnectionFailed(std::string_view) override {
            ++failures;
            net->Connect("us", "1"); // queued for the next frame, not delivered in this pass
        }
        void OnConnectionReady() override {
            ++ready;
            // The listener leaves the list while callbacks are being handed out; the log must
            // still get its own "ready" in that pass.
            net->RemoveListener(this);
        }
    } r;
    r.net = &w.net;
    CallbackLog log;
    w.net.AddListener(&r);
    w.net.AddListener(&log);
    w.net.SetOfflineMode(true);
    w.net.FailNextConnects(1, "x");
    w.net.Connect("us", "1");

    w.world.Step();
    EXPECT_EQ(r.failures, 1);
    EXPECT_EQ(r.ready, 0);
    w.world.Step();
    // The step before this one delivers the retry. This one has nothing left to report, so the
    // count and the log must stay as they are.
    w.world.Step();
    EXPECT_EQ(r.ready, 1);
    EXPECT_THAT(log.calls, ElementsAre("failed: x", "connectedToMaster", "ready"));
    w.net.RemoveListener(&log);
}

} // namespace
