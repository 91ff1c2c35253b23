#pragma once
// Receives the session layer's callbacks. They are delivered at the start of the frame after the
// request that caused them (from the runtime's input poll), never inside the request, so a caller
// can finish what it was doing first. Register with Network::AddListener and remove yourself before
// you go away.
#include <string_view>

namespace engine {

class NetworkListener {
public:
    virtual ~NetworkListener() = default;
    // Connect succeeded; OnConnectionReady follows in the same delivery.
    virtual void OnConnectedToMaster() {}
    // The connection is ready for sessions (the lobby is joined).
    virtual void OnConnectionReady() {}
    virtual void OnConnectionFailed(std::string_view /*reason*/) {}
    virtual void OnJoinedSession() {}
    virtual void OnLeftSession() {}
    virtual void OnDisconnected() {}
};

} // namespace engine
