#pragma once
// Base of all behaviour attached to scene objects. The runtime calls the hooks; a subclass overrides
// the ones it needs and never has to call the base version.
#include <cstdint>
#include <string_view>

#include "core/Handle.h"
#include "core/Object.h"
#include "core/Sequence.h"

namespace engine {

class GameObject;
class Transform;
class Runtime;
class Collider;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;

    // The component's own switch; it runs only while enabled and its object is active in the hierarchy.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Runs a timed sequence hosted by this component, at once up to its first wait. It stops when the
    // component's object is deactivated or the component is destroyed.
    SequenceHandle StartSequence(Sequence sequence);
    void StopSequence(SequenceHandle& handle);
    void StopAllSequences();

    // Named messages: "Start" re-sends OnStart (used when a pooled object is reused); other names go
    // to OnMessage.
    virtual void OnMessage(std::string_view /*name*/) {}

    // Name of the component type as content refers to it (set when the type is registered).
    virtual std::string_view TypeName() const { return "Component"; }

    // Whether its per-frame hooks run while the runtime is paused (menus, interface animation,
    // audio); game components stand still.
    virtual bool RunsWhilePaused() const { return false; }

protected:
    virtual void OnCreate() {}
    virtual void OnStart() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Per-frame hooks: components that do not override them are left out of the update lists.
    virtual void OnFrame() { overridesMissing_ |= kFrame; }
    virtual void OnLateFrame() { overridesMissing_ |= kLateFrame; }
    virtual void OnPhysicsStep() { overridesMissing_ |= kPhysicsStep; }
    // Trigger hooks: components that do not override them are not called again.
    virtual void OnTriggerEnter(Collider& /*other*/) { overridesMissing_ |= kTriggerEnter; }
    virtual void OnTriggerStay(Collider& /*other*/) { overridesMissing_ |= kTriggerStay; }
    virtual void OnTriggerExit(Collider& /*other*/) { overridesMissing_ |= kTriggerExit; }
    virtual void OnAppQuit() {}
    virtual void OnAppFocus(bool /*focused*/) {}
    virtual void OnAppPause(bool /*paused*/) {}

private:
    friend class GameObject;
    friend class Runtime;
    friend class ComponentHooks;

    static constexpr uint8_t kFrame = 1, kLateFrame = 2, kPhysicsStep = 4, kTriggerEnter = 8, kTriggerStay = 16,
                             kTriggerExit = 32;

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;   // OnCreate ran
    bool started_ = false;   // OnStart ran (or is queued: startQueued_)
    bool startQueued_ = false;
    bool activeEnabled_ = false; // OnEnable ran without a matching OnDisable
    uint8_t overridesMissing_ = 0;
    int32_t listIndex_[3] = {-1, -1, -1};
    SequenceHost sequences_;
};

// Lets engine modules (physics triggers, app lifecycle) reach the protected hooks.
class ComponentHooks {
public:
    static void TriggerEnter(Component& c, Collider& other) { c.OnTriggerEnter(other); }
    static void TriggerStay(Component& c, Collider& other) { c.OnTriggerStay(other); }
    static void TriggerExit(Component& c, Collider& other) { c.OnTriggerExit(other); }
    // False once the component has shown it leaves that trigger hook as the base has it.
    static bool WantsTriggerEnter(const Component& c) { return (c.overridesMissing_ & Component::kTriggerEnter) == 0; }
    static bool WantsTriggerStay(const Component& c) { return (c.overridesMissing_ & Component::kTriggerStay) == 0; }
    static bool WantsTriggerExit(const Component& c) { return (c.overridesMissing_ & Component::kTriggerExit) == 0; }
    static void AppQuit(Component& c) { c.OnAppQuit(); }
    static void AppFocus(Component& c, bool focused) { c.OnAppFocus(focused); }
    static void AppPause(Component& c, bool paused) { c.OnAppPause(paused); }
};

} // namespace engine
