#pragma once
// The navigation server of one runtime: owns its NavigationWorld and steps the NavAgent components.
//
// Agents step in OnPollInput, first thing in the frame and before physics: the frame's physics and
// OnFrame then see where agents stand this frame, and destinations set in OnFrame are walked from the
// next frame on. Scene unloading drops the meshes (the next scene builds its own); agents on objects
// that survive the load wait off the mesh until then.
#include <vector>

#include "core/RuntimeSystem.h"
#include "navigation/NavigationWorld.h"

namespace engine {

class NavAgent;
class Runtime;

class NavigationSystem : public RuntimeSystem {
public:
    explicit NavigationSystem(Runtime& runtime, NavWorldSettings settings = {});
    ~NavigationSystem() override;
    NavigationSystem(const NavigationSystem&) = delete;
    NavigationSystem& operator=(const NavigationSystem&) = delete;

    // The system serving a runtime, or null.
    static NavigationSystem* For(const Runtime* runtime);

    NavigationWorld& world() { return world_; }
    const NavigationWorld& world() const { return world_; }
    Runtime& runtime() const { return runtime_; }
    size_t agentComponentCount() const { return agents_.size(); }

    // Steps agents by dt game seconds; the frame hook calls it with the frame time.
    void Step(float dt);

    void OnPollInput(Runtime& runtime) override;
    void OnSceneUnloading(Runtime& runtime) override;

private:
    friend class NavAgent;
    void Register(NavAgent& agent);
    void Unregister(NavAgent& agent);

    Runtime& runtime_;
    NavigationWorld world_;
    std::vector<NavAgent*> agents_;
};

} // namespace engine
