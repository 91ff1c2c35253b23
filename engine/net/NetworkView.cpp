#include "net/NetworkView.h"

#include "core/GameObject.h"
#include "core/Log.h"
#include "net/Network.h"
#include "net/RpcRegistry.h"

namespace engine {

NetworkView::~NetworkView() {
    if (network_) network_->UnregisterView(*this);
}

void NetworkView::OnCreate() {
    if (!network_)
        if (Network* n = Network::Current()) n->RegisterView(*this);
}

void NetworkView::OnDestroy() {
    if (network_) network_->UnregisterView(*this);
}

NetPlayer NetworkView::owner() const {
    if (ownerActor_ == 0) return {};
    if (network_ && ownerActor_ == Network::kLocalActorNumber) return network_->localPlayer();
    return NetPlayer{ownerActor_, {}, {}};
}

bool NetworkView::isMine() const {
    // Offline the local player is the session's master, so objects of the session are its own too.
    if (ownerActor_ == 0 || !network_) return true;
    return ownerActor_ == Network::kLocalActorNumber;
}

void NetworkView::Send(std::string_view method, RpcTarget target, std::span<const RpcValue> args) {
    if (!IsAlive() || !gameObject().IsAlive()) {
        Log::WarningF("remote call '{}' on view {} dropped: the object is destroyed", method, viewId_);
        return;
    }
    // Others reaches nobody offline, but the call is still checked so that a bad call shows up here.
    RpcRegistry::Targets targets;
    if (!RpcRegistry::Resolve(*this, method, args, targets)) return;
    // Recorded before the handlers run, so calls they send in turn are buffered after this one.
    if (target == RpcTarget::AllBuffered && network_) network_->RecordBuffered(*this, method, args);
    if (target != RpcTarget::Others) RpcRegistry::Deliver(targets, args);
}

} // namespace engine
