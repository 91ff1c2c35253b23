#pragma once
// The network identity of a scene object: a view id unique among the live views of the session
// layer, the player that owns the object (or none, when the session owns it), and the entry point of
// remote calls on the object.
//
//   view->RPC("HitCheck", RpcTarget::All, damage, position, direction, attackerViewId);
//
// A view takes its id when it is created (scene objects included); networked instantiation then
// sets its owner. The id never changes and is not reused while the session layer lives.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "core/Component.h"
#include "net/NetPlayer.h"
#include "net/RpcValue.h"

namespace engine {

class Network;

class NetworkView : public Component {
public:
    ~NetworkView() override;

    // 0 until the view has been registered with the session layer.
    int viewId() const { return viewId_; }
    // The owning player, or an invalid record (actor 0) for scene and session objects.
    NetPlayer owner() const;
    int ownerActorNumber() const { return ownerActor_; }
    bool isSessionObject() const { return ownerActor_ == 0; }
    // Whether this device controls the object: it owns it, or the session owns it and this device
    // is the session's master. Offline that is every view.
    bool isMine() const;

    template <typename... Args> void RPC(std::string_view method, RpcTarget target, Args&&... args) {
        const std::array<RpcValue, sizeof...(Args)> packed{PackRpcArg(std::forward<Args>(args))...};
        Send(method, target, packed);
    }
    // Sends already packed arguments (what a receiver on the wire would hand over).
    void Send(std::string_view method, RpcTarget target, std::span<const RpcValue> args);

    std::string_view TypeName() const override { return "NetworkView"; }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    friend class Network;
    Network* network_ = nullptr;
    int viewId_ = 0;
    int ownerActor_ = 0;
};

} // namespace engine
