#pragma once
// A headless world with the session layer attached and made current, plus helpers that walk it to
// the state a test needs.
#include <string>
#include <vector>

#include "net/Network.h"
#include "net/NetworkListener.h"
#include "support/HeadlessWorld.h"

namespace testing_support {

// Writes every callback into a list, for order tests.
class CallbackLog : public engine::NetworkListener {
public:
    std::vector<std::string> calls;
    void OnConnectedToMaster() override { calls.push_back("connectedToMaster"); }
    void OnConnectionReady() override { calls.push_back("ready"); }
    void OnConnectionFailed(std::string_view reason) override {
        calls.push_back("failed: " + std::string(reason));
    }
    void OnJoinedSession() override { calls.push_back("joined"); }
    void OnLeftSession() override { calls.push_back("left"); }
    void OnDisconnected() override { calls.push_back("disconnected"); }
};

class NetWorld {
public:
    NetWorld() {
        net.Attach(world.runtime());
        engine::Network::SetCurrent(&net);
    }

    void ConnectOffline() {
        net.SetOfflineMode(true);
        net.Connect("us", "test");
        world.Step();
    }
    void EnterSession(const engine::SessionOptions& options = {}, const char* name = "S1") {
        ConnectOffline();
        net.CreateSession(name, options);
        world.Step();
    }

    HeadlessWorld world; // declared first: the runtime outlives the session layer
    engine::Network net;
};

} // namespace testing_support
