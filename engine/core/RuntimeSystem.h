#pragma once
// A server (physics, navigation, input, audio, render) plugged into the frame loop. Each hook runs at
// its place in Runtime::Step, systems in the order they were added.
namespace engine {

class Runtime;

class RuntimeSystem {
public:
    virtual ~RuntimeSystem() = default;
    virtual void OnPollInput(Runtime&) {}
    virtual void BeforePhysicsStep(Runtime&) {} // sync state read by the step (collider poses)
    virtual void AfterPhysicsStep(Runtime&) {}  // collect and dispatch step results (triggers)
    virtual void OnRender(Runtime&) {}
    virtual void OnFrameEnd(Runtime&) {}
    virtual void OnSceneUnloading(Runtime&) {}   // before the outgoing scene's objects are destroyed
    virtual void OnSceneLoaded(Runtime&, int /*buildIndex*/) {}
};

} // namespace engine
