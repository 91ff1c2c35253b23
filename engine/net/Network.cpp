/*
 * Runs the connection and session state machine and keeps the registry of live network views. A
 * request sets the state, then queues an event stamped with the current epoch; DeliverPending
 * later turns the events into listener callbacks, finishing connects and joins on the way. Leaving
 * or disconnecting raises the epoch, so results queued earlier no longer count. Instantiation and
 * destruction work on whole object trees, collecting their views into reused scratch vectors and
 * registering or releasing each one. Releasing a view also drops its buffered calls from the
 * session.
 */
#include "net/Network.h"

#include <algorithm>
#include <random>

#include <fmt/format.h>

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "net/NetworkListener.h"
#include "net/NetworkView.h"

namespace engine {

namespace {

// The random number is padded to eight hex digits, so 255 gives "session-000000ff".
std::string GeneratedSessionName() {
    std::random_device rd;
    return fmt::format("session-{:08x}", rd());
}

} // namespace

Network::Network() {
    // A level's views and a crowded room's destruction, so that neither grows them in play.
    views_.reserve(1024);
    destroyScratch_.reserve(64);
    instantiateScratch_.reserve(64);
}

Network::~Network() {
    Detach();
    // Views outliving the session layer (their objects die with the runtime) must not call back.
    for (auto& [id, view] : views_)
        view->network_ = nullptr;
    // Another network may have been made current in the meantime, and that one must stay.
    if (current_ == this) current_ = nullptr;
}

void Network::Attach(Runtime& runtime) {
    // Leaves the previous runtime first, so the network is registered with one runtime at a time
    // and Detach has a single one to undo.
    Detach();
    runtime_ = &runtime;
    runtime.AddSystem(this);
}

void Network::Detach() {
    if (runtime_) runtime_->RemoveSystem(this);
    runtime_ = nullptr;
}

bool Network::Connect(std::string_view region, std::string_view gameVersion) {
    if (state_ != ConnectionState::Disconnected) {
        Log::Warning("network: Connect ignored, a connection is already under way or established");
        return false;
    }
    region_ = region;
    gameVersion_ = gameVersion;
    state_ = ConnectionState::Connecting;
    // Forced failures come before the offline check and use up one count per accepted attempt:
    // with a count of 2, two attempts fail and the third follows the offline mode.
    if (failConnects_ > 0) {
        --failConnects_;
        Queue(EventKind::ConnectFailed, failReason_);
    } else if (!offlineMode_) {
        Queue(EventKind::ConnectFailed, "online play is not available; only offline mode is supported");
    } else {
        Queue(EventKind::Connected);
    }
    return true;
}

void Network::Disconnect() {
    if (state_ == ConnectionState::Disconnected) return;
    // Raised before the event is queued, so Disconnected carries the new epoch. After Connect,
    // Disconnect, Connect in one frame from epoch 0, the first Connected (0) is dropped, while
    // Disconnected (1) and the second Connected (1) are delivered.
    ++epoch_;
    session_.reset();
    joining_.reset();
    state_ = ConnectionState::Disconnected;
    Queue(EventKind::Disconnected);
}

void Network::FailNextConnects(int count, std::string reason) {
    // A negative count becomes 0, which cancels failures still outstanding.
    failConnects_ = std::max(0, count);
    failReason_ = std::move(reason);
}

void Network::SetPlayerName(std::string_view name) {
    playerName_ = name;
    local_.nickName = playerName_;
    // The session holds its own copy of the player record, so changing local_ alone would leave
    // the old name in its player list.
    if (session_) session_->RenameLocalPlayer(name);
}

bool Network::CreateSession(std::string_view name, const SessionOptions& options) {
    if (state_ != ConnectionState::Ready) {
        Log::Warning(state_ == ConnectionState::InSession || state_ == ConnectionState::JoiningSession
                         ? "network: CreateSession refused, already in a session"
                         : "network: CreateSession refused, the connection is not ready");
        return false;
    }
    // Parked in joining_ rather than session_, so currentSession() stays null until the join is
    // delivered. An empty name gets a generated one.
    joining_ = std::make_unique<NetSession>(name.empty() ? GeneratedSessionName() : std::string(name),
                                            options, localPlayer());
    state_ = ConnectionState::JoiningSession;
    Queue(EventKind::JoinedSession);
    return true;
}

bool Network::LeaveSession() {
    if (state_ != ConnectionState::InSession && state_ != ConnectionState::JoiningSession) return false;
    // Also covers leaving while still joining: the queued JoinedSession goes stale, so it cannot
    // complete a session created later in the same frame.
    ++epoch_;
    session_.reset();
    joining_.reset();
    state_ = ConnectionState::Ready;
    Queue(EventKind::LeftSession);
    return true;
}

void Network::AddListener(NetworkListener* listener) {
    // Null and already registered listeners are ignored, so one listener hears an event once.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void Network::RemoveListener(NetworkListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    // During a delivery the slot is only emptied, so the walk in Notify stays valid.
    if (inDelivery_)
        *it = nullptr;
    else
        listeners_.erase(it);
}

void Network::Queue(EventKind kind, std::string reason) {
    pending_.push_back({kind, epoch_, std::move(reason)});
}

// Walks by index because a callback may add a listener and make the vector reallocate, which would
// break iterators. Slots emptied by RemoveListener are skipped.
template <typename F> void Network::Notify(F&& f) {
    const size_t count = listeners_.size(); // listeners added now hear from the next event on
    for (size_t i = 0; i < count; ++i)
        if (NetworkListener* l = listeners_[i]) f(*l);
}

void Network::DeliverPending() {
    // A listener calling this from its callback gets nothing: a nested run would swap the vector
    // that the outer loop is walking.
    if (inDelivery_ || pending_.empty()) return;
    inDelivery_ = true;
    delivering_.swap(pending_); // callbacks queued by listeners wait for the next frame
    for (Event& e : delivering_) {
        // Compared afresh for each event, because a callback earlier in this loop may have left
        // the session or disconnected.
        const bool current = e.epoch == epoch_;
        switch (e.kind) {
        case EventKind::Connected:
            if (!current || state_ != ConnectionState::Connecting) break;
            state_ = ConnectionState::ConnectedToMaster;
            Notify([](NetworkListener& l) { l.OnConnectedToMaster(); });
            if (state_ != ConnectionState::ConnectedToMaster) break; // a listener disconnected
            state_ = ConnectionState::Ready;
            Notify([](NetworkListener& l) { l.OnConnectionReady(); });
            break;
        case EventKind::ConnectFailed:
            if (!current || state_ != ConnectionState::Connecting) break;
            state_ = ConnectionState::Disconnected;
            Notify([&](NetworkListener& l) { l.OnConnectionFailed(e.reason); });
            break;
        case EventKind::JoinedSession:
            if (!current || state_ != ConnectionState::JoiningSession || !joining_) break;
            // Moved before the listeners are told, so currentSession() and inSession() already
            // hold inside OnJoinedSession.
            session_ = std::move(joining_);
            state_ = ConnectionState::InSession;
            Notify([](NetworkListener& l) { l.OnJoinedSession(); });
            break;
        // This event and Disconnected skip the epoch check, since they report something already
        // done. LeaveSession followed by Disconnect in one frame therefore gives both callbacks.
        case EventKind::LeftSession:
            Notify([](NetworkListener& l) { l.OnLeftSession(); });
            break;
        case EventKind::Disconnected:
            Notify([](NetworkListener& l) { l.OnDisconnected(); });
            break;
        }
    }
    delivering_.clear();
    // Slots emptied during the delivery are removed only now, when no walk depends on their
    // positions.
    std::erase(listeners_, nullptr);
    inDelivery_ = false;
}

GameObject* Network::Instantiate(std::string_view path, Vec3 position, Quat rotation) {
    return InstantiateOwned(path, position, rotation, kLocalActorNumber);
}

GameObject* Network::InstantiateSessionObject(std::string_view path, Vec3 position, Quat rotation) {
    return InstantiateOwned(path, position, rotation, 0);
}

GameObject* Network::InstantiateOwned(std::string_view path, Vec3 position, Quat rotation, int ownerActor) {
    if (!inSession()) {
        Log::ErrorF("network: cannot instantiate '{}': not in a session", path);
        return nullptr;
    }
    if (!instantiator_) {
        Log::ErrorF("network: cannot instantiate '{}': no template loader is set", path);
        return nullptr;
    }
    GameObject* root = instantiator_(path, position, rotation);
    if (!root) return nullptr; // the loader has said why
    AdoptViews(*root, ownerActor);
    return root;
}

bool Network::AdoptViews(GameObject& root, int ownerActor) {
    if (!inSession()) {
        Log::ErrorF("network: cannot take in '{}': not in a session", root.name());
        return false;
    }
    // Nothing below comes back in here, so the scratch is this call's alone.
    std::vector<NetworkView*>& views = instantiateScratch_;
    views.clear();
    root.GetComponentsInChildren<NetworkView>(views, true);
    for (NetworkView* view : views) {
        // Views that registered themselves on creation keep their id; the others, such as those on
        // inactive parts, get one here. The owner is set on both.
        if (view->network_ != this) RegisterView(*view);
        view->ownerActor_ = ownerActor;
    }
    views.clear();
    return true;
}

void Network::Destroy(GameObject* object) {
    if (!object || !object->IsAlive()) return;
    // Only the loops below read the scratch: the destroy hooks at the end may come back in here.
    std::vector<NetworkView*>& views = destroyScratch_;
    views.clear();
    object->GetComponentsInChildren<NetworkView>(views, true);
    // Ownership is checked over the whole tree before anything is released, so a refusal leaves
    // every view registered.
    for (NetworkView* view : views)
        if (!view->isMine()) {
            Log::ErrorF("network: cannot destroy '{}': view {} belongs to another player", object->name(),
                        view->viewId());
            return;
        }
    // Views on parts that never became active got no destroy hook, so they are let go here.
    for (NetworkView* view : views)
        if (view->network_ == this) UnregisterView(*view);
    Runtime::Destroy(object);
}

NetworkView* Network::FindView(int viewId) const {
    auto it = views_.find(viewId);
    // A view that is still in the map but no longer alive counts as missing.
    return it == views_.end() || !it->second->IsAlive() ? nullptr : it->second;
}

void Network::RegisterView(NetworkView& view) {
    // A view belongs to one network at a time, so a previous one lets go of it first. Ids count up
    // from 1, leaving 0 to mean "not registered".
    if (view.network_) view.network_->UnregisterView(view);
    view.network_ = this;
    view.viewId_ = nextViewId_++;
    views_[view.viewId_] = &view;
}

void Network::UnregisterView(NetworkView& view) {
    auto it = views_.find(view.viewId_);
    // The entry is erased only if it points to this very view. The view keeps its old id number,
    // but its null network_ marks it as released.
    if (it != views_.end() && it->second == &view) views_.erase(it);
    if (session_) session_->ForgetView(view.viewId_); // a late joiner has nothing to replay on it
    view.network_ = nullptr;
}

void Network::RecordBuffered(const NetworkView& view, std::string_view method,
                             std::span<const RpcValue> args) {
    // Outside a session there is nobody to replay the call to, so nothing is kept.
    if (session_) session_->RecordBuffered(view.viewId(), method, args);
}

} // namespace engine
