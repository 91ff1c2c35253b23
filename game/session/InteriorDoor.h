#pragma once
// A decorative sliding door inside a room: it opens for whatever enters its trigger volume and
// closes a second after the last occupant has left. Its dynamic objects wait, inactive, until the
// room's static geometry has been batched.
#include <string_view>
#include <vector>

#include "content/ContentRefs.h"
#include "content/TypeBuilder.h"
#include "core/Component.h"
#include "core/Handle.h"

namespace engine {
class AnimationController;
class Collider;
class GameObject;
} // namespace engine

class InteriorDoor : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<InteriorDoor>& t);
    std::string_view TypeName() const override { return "InteriorDoor"; }

    static constexpr float kCloseDelay = 1.0f;    // game seconds after the last occupant left
    static constexpr float kCleanInterval = 5.0f; // game seconds between sweeps of dead occupants
    static constexpr float kOpenVolume = 0.3f;
    static constexpr float kCloseVolume = 0.2f;

    std::vector<engine::Handle<engine::GameObject>> dynamicObjects;
    float lastOpenTime = 0;
    engine::SoundRef openSound;
    engine::SoundRef closeSound;
    std::vector<engine::Handle<engine::Collider>> occupantColliders;
    float nextCleanTime = 0;
    engine::Handle<engine::AnimationController> doorsAnim;
    bool opened = false;

    void Open();
    void EnableDynamicObjects();
    // The trigger relay forwards these (or the door's own trigger volume reports them).
    void TriggerEnter(engine::Collider& other);
    void TriggerExit(engine::Collider& other);

protected:
    void OnStart() override;
    void OnFrame() override;
    void OnTriggerEnter(engine::Collider& other) override { TriggerEnter(other); }
    void OnTriggerExit(engine::Collider& other) override { TriggerExit(other); }
};
