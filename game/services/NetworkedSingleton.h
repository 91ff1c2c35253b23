#pragma once
// A singleton that sends and receives remote calls through the network view on its object. Any
// component can receive remote calls once its type registers them; this base adds the view.
#include "core/GameObject.h"
#include "net/NetworkView.h"
#include "services/Singleton.h"

template <typename T> class NetworkedSingleton : public Singleton<T> {
public:
    // The view on this object, or nullptr when the content gave it none.
    engine::NetworkView* networkView() const { return this->gameObject().template GetComponent<engine::NetworkView>(); }
};
