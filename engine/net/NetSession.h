#pragma once
// A session (room) the local player is in: its name, options, typed custom properties, players,
// and the buffered remote calls a late joiner would be sent. Offline there is one player, the local
// one, who is also the session's master.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/NetPlayer.h"
#include "net/PropertyValue.h"
#include "net/RpcValue.h"
#include "net/SessionOptions.h"

namespace engine {

struct BufferedCall {
    int viewId = 0;
    std::string method;
    std::vector<RpcValue> args;
};

class NetSession {
public:
    NetSession(std::string name, SessionOptions options, NetPlayer localPlayer);

    const std::string& name() const { return name_; }
    bool isVisible() const { return options_.isVisible; }
    bool isOpen() const { return options_.isOpen; }
    bool publishUserId() const { return options_.publishUserId; }
    int maxPlayers() const { return options_.maxPlayers; }
    const std::vector<std::string>& lobbyPropertyNames() const { return options_.lobbyPropertyNames; }

    const PropertyTable& properties() const { return options_.customProperties; }
    void SetProperty(std::string_view key, PropertyValue value);
    // Adds or replaces each key of `changes`; keys not named keep their values.
    void SetProperties(const PropertyTable& changes);

    const std::vector<NetPlayer>& players() const { return players_; }
    int playerCount() const { return static_cast<int>(players_.size()); }
    bool HasPlayer(const NetPlayer& player) const;
    const NetPlayer& masterClient() const { return players_.front(); }
    const NetPlayer& localPlayer() const { return players_.front(); }

    // Buffered calls in the order they were sent.
    const std::vector<BufferedCall>& bufferedCalls() const { return buffered_; }

private:
    friend class Network;
    void RecordBuffered(int viewId, std::string_view method, std::span<const RpcValue> args);
    void ForgetView(int viewId);
    void RenameLocalPlayer(std::string_view name) { players_.front().nickName = name; }

    std::string name_;
    SessionOptions options_;
    std::vector<NetPlayer> players_;
    std::vector<BufferedCall> buffered_;
};

} // namespace engine
