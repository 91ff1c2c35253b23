/*
 * Holds a session's state in memory: the constructor puts the local player at the front of the
 * list, property writes go straight into the options, and buffered calls pile up in order until
 * their view is forgotten.
 */
#include "net/NetSession.h"

#include <algorithm>

namespace engine {

NetSession::NetSession(std::string name, SessionOptions options, NetPlayer localPlayer)
    : name_(std::move(name)), options_(std::move(options)) {
    players_.push_back(std::move(localPlayer));
}

void NetSession::SetProperty(std::string_view key, PropertyValue value) {
    options_.customProperties.Set(key, std::move(value));
}

void NetSession::SetProperties(const PropertyTable& changes) {
    options_.customProperties.Merge(changes);
}

bool NetSession::HasPlayer(const NetPlayer& player) const {
    return std::find(players_.begin(), players_.end(), player) != players_.end();
}

void NetSession::RecordBuffered(int viewId, std::string_view method, std::span<const RpcValue> args) {
    // Name and arguments are copied, since the view and span passed in only borrow the caller's
    // storage.
    buffered_.push_back({viewId, std::string(method), std::vector<RpcValue>(args.begin(), args.end())});
}

void NetSession::ForgetView(int viewId) {
    std::erase_if(buffered_, [viewId](const BufferedCall& c) { return c.viewId == viewId; });
}

} // namespace engine
