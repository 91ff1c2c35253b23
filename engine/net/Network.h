#pragma once
// The session layer: connection, the local player's identity, sessions, networked instantiation
// and the registry of network views. Only offline play exists: connecting in offline mode succeeds
// without leaving the device, and the session created afterwards holds just the local player.
// Connecting with offline mode off fails (there is no online transport).
//
// Requests change the state at once and report back through NetworkListener callbacks at the start
// of the next frame (see NetworkListener.h):
//
//   Disconnected --Connect--> Connecting --next frame--> ConnectedToMaster -> Ready
//   Ready --CreateSession--> JoiningSession --next frame--> InSession --LeaveSession--> Ready
//   any --Disconnect--> Disconnected (callbacks still pending from before are dropped)
//
// One Network serves the game; static helpers reach it through Current(). Attach it to the runtime
// so callbacks are delivered; the runtime must outlive it.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/RuntimeSystem.h"
#include "math/Types.h"
#include "net/AuthValues.h"
#include "net/NetPlayer.h"
#include "net/NetSession.h"
#include "net/SessionOptions.h"

namespace engine {

class GameObject;
class NetworkListener;
class NetworkView;
class Runtime;

enum class ConnectionState : uint8_t {
    Disconnected,
    Connecting,
    ConnectedToMaster,
    Ready,
    JoiningSession,
    InSession
};

class Network : public RuntimeSystem {
public:
    static constexpr int kLocalActorNumber = 1;

    // Builds the object tree of a template at a pose (the content loader); nullptr when it cannot,
    // having logged why.
    using Instantiator = std::function<GameObject*(std::string_view path, Vec3 position, Quat rotation)>;

    Network();
    ~Network() override;
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    static Network* Current() { return current_; }
    static void SetCurrent(Network* network) { current_ = network; }

    void Attach(Runtime& runtime);
    void Detach();

    // Connection.
    void SetOfflineMode(bool offline) { offlineMode_ = offline; }
    bool offlineMode() const { return offlineMode_; }
    // Starts connecting; false (with a warning) unless disconnected.
    bool Connect(std::string_view region, std::string_view gameVersion);
    void Disconnect();
    ConnectionState state() const { return state_; }
    bool IsConnected() const { return state_ >= ConnectionState::ConnectedToMaster; }
    // Connected and not in the middle of joining: sessions can be created or are in use.
    bool IsConnectedAndReady() const {
        return state_ == ConnectionState::Ready || state_ == ConnectionState::InSession;
    }
    const std::string& region() const { return region_; }
    const std::string& gameVersion() const { return gameVersion_; }
    // Makes the next `count` connection attempts fail with `reason` (exercises retry paths).
    void FailNextConnects(int count, std::string reason);

    // The local player.
    void SetPlayerName(std::string_view name);
    const std::string& playerName() const { return playerName_; }
    void SetAuthValues(AuthValues values) {
        auth_ = std::move(values);
        local_.userId = auth_.userId;
    }
    const AuthValues& authValues() const { return auth_; }
    // This device's player; a reference that stays valid (and current) for the network's life.
    const NetPlayer& localPlayer() const { return local_; }

    // Sessions. CreateSession needs the Ready state (false with a warning otherwise); an empty name
    // gets a generated one. The session is entered on the next frame (OnJoinedSession).
    bool CreateSession(std::string_view name, const SessionOptions& options);
    // Back to Ready at once; OnLeftSession follows. False when not in (or joining) a session.
    bool LeaveSession();
    NetSession* currentSession() { return session_.get(); }
    const NetSession* currentSession() const { return session_.get(); }
    bool inSession() const { return state_ == ConnectionState::InSession; }

    void AddListener(NetworkListener* listener);
    void RemoveListener(NetworkListener* listener);
    // Delivers the callbacks queued before this call (the runtime calls it at the start of a frame).
    void DeliverPending();

    // Networked objects. Instantiation builds the template through the instantiator, registers the
    // network views of the whole new tree (inactive parts included) and gives them their owner: the
    // local player, or the session for a session object. Both need a session (error line and
    // nullptr otherwise).
    void SetInstantiator(Instantiator instantiator) { instantiator_ = std::move(instantiator); }
    GameObject* Instantiate(std::string_view path, Vec3 position, Quat rotation);
    GameObject* InstantiateSessionObject(std::string_view path, Vec3 position, Quat rotation);
    // What instantiation does to a tree built some other way (ahead of need, say): registers its
    // views not yet registered (inactive parts included) and gives every view the owner (0: the
    // session). Needs a session (error line and false otherwise).
    bool AdoptViews(GameObject& root, int ownerActor);
    // Destroys a networked object and drops the buffered calls of its views. Refused (error line)
    // for an object this device does not control.
    void Destroy(GameObject* object);
    NetworkView* FindView(int viewId) const;
    size_t viewCount() const { return views_.size(); }

    void OnPollInput(Runtime&) override { DeliverPending(); }

private:
    friend class NetworkView;

    enum class EventKind : uint8_t { Connected, ConnectFailed, JoinedSession, LeftSession, Disconnected };
    struct Event {
        EventKind kind;
        uint32_t epoch;
        std::string reason;
    };

    void RegisterView(NetworkView& view);
    void UnregisterView(NetworkView& view);
    void RecordBuffered(const NetworkView& view, std::string_view method, std::span<const RpcValue> args);
    GameObject* InstantiateOwned(std::string_view path, Vec3 position, Quat rotation, int ownerActor);
    void Queue(EventKind kind, std::string reason = {});
    template <typename F> void Notify(F&& f);

    static inline Network* current_ = nullptr;

    Runtime* runtime_ = nullptr;
    bool offlineMode_ = false;
    ConnectionState state_ = ConnectionState::Disconnected;
    std::string region_;
    std::string gameVersion_;
    int failConnects_ = 0;
    std::string failReason_;
    std::string playerName_;
    AuthValues auth_;
    NetPlayer local_{kLocalActorNumber, {}, {}};

    std::unique_ptr<NetSession> session_;
    std::unique_ptr<NetSession> joining_; // created, entered on the next delivery
    uint32_t epoch_ = 0;                  // bumped when pending connection or session results become stale
    std::vector<Event> pending_;
    std::vector<Event> delivering_;
    bool inDelivery_ = false;
    std::vector<NetworkListener*> listeners_;

    Instantiator instantiator_;
    std::unordered_map<int, NetworkView*> views_;
    std::vector<NetworkView*> destroyScratch_; // Destroy's views, kept so a warm destroy allocates nothing
    std::vector<NetworkView*> instantiateScratch_; // InstantiateOwned's, kept
    int nextViewId_ = 1;
};

} // namespace engine
