#pragma once
// A scene object that walks the navigation mesh of one area. While enabled and active it has an agent
// in its runtime's navigation world (through the NavigationSystem), which steers it along its path
// each frame; with updatePosition / updateRotation it moves and turns its own object.
#include <cstdint>

#include "core/Component.h"
#include "math/Types.h"
#include "navigation/NavAgentTypes.h"
#include "navigation/NavAreaSettings.h"
#include "navigation/NavPath.h"

namespace engine {

class NavigationSystem;
class NavigationWorld;

class NavAgent : public Component {
public:
    ~NavAgent() override;
    std::string_view TypeName() const override { return "NavAgent"; }

    // Tunables, read every frame.
    float speed = 3.5f;            // metres per second, >= 0
    float acceleration = 8.f;      // metres per second squared, > 0; also the braking rate
    float angularSpeed = 120.f;    // degrees per second, >= 0
    float stoppingDistance = 0.f;  // metres, >= 0; comes to rest this far (along the path) from the end
    float radius = 0.5f;           // metres, > 0; spacing kept from other agents
    float height = 2.f;            // metres, > 0
    NavAvoidance avoidance = NavAvoidance::High; // see NavAvoidance
    // Areas the agent may walk (bit i = area i). It walks the mesh of the lowest area in the mask.
    uint32_t areaMask = NavAreaMask(NavAreas::Small);
    bool updatePosition = true; // the agent moves its object
    bool updateRotation = true; // the agent turns its object (about y) to its facing

    // Plans a path at once; false when the destination is not near the mesh (the path is kept) or
    // the agent is not on a mesh yet (it then walks there once placed). Unreachable: partial, true.
    bool SetDestination(Vec3 target);
    void ResetPath();
    // Puts the agent (and, with updatePosition, its object) at position on the mesh, without a path.
    bool Warp(Vec3 position);
    bool isStopped() const;
    void SetStopped(bool stopped);

    Vec3 destination() const;       // reachable end of the current path
    bool hasPath() const;
    bool pathPending() const { return false; } // paths are planned at once
    PathStatus pathStatus() const;
    float remainingDistance() const; // metres along the path; 0 without one
    Vec3 nextPosition() const;       // the agent's position on the mesh after the last step
    Vec3 velocity() const;           // metres per second
    Vec3 desiredVelocity() const;
    Vec3 steeringTarget() const;
    Vec3 facing() const;             // horizontal unit vector
    bool isOnNavMesh() const;
    int areaIndex() const { return area_; }
    AgentId agentId() const { return id_; }
    NavigationWorld* world() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationSystem;
    AgentParams Params() const;
    int WantedArea() const;
    void Join();
    void Leave();
    void BeforeStep();     // pushes changed tunables to the world
    void AfterStep();      // writes the object's pose
    void Forget() { system_ = nullptr; id_ = {}; }

    NavigationSystem* system_ = nullptr;
    AgentId id_;
    int area_ = -1;
    int systemIndex_ = -1; // place in the system's agent list
};

} // namespace engine
