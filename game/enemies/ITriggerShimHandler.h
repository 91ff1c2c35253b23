#pragma once
// Receives the trigger-volume contacts that a TriggerShim on a child object relays.
namespace engine {
class Collider;
}

class ITriggerShimHandler {
public:
    virtual void OnColliderEnterTrigger(engine::Collider* other) = 0;
    virtual void OnColliderExitTrigger(engine::Collider* other) = 0;

protected:
    ~ITriggerShimHandler() = default;
};
