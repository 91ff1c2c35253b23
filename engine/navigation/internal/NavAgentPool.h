#pragma once
// The agents of a navigation world: one crowd per built area, and slots that outlive rebuilds, so an
// agent keeps its handle, position and destination while its area's mesh is replaced or missing.
#include <array>
#include <cstdint>
#include <vector>

#include "math/Types.h"
#include "navigation/NavAgentTypes.h"
#include "navigation/NavPath.h"
#include "navigation/internal/DetourPtr.h"

namespace engine::nav {

class NavAreaMesh;

struct AgentSlot {
    uint32_t generation = 1;
    bool alive = false;
    int area = -1;
    int crowdIndex = -1; // -1 while off the mesh
    AgentParams params;
    Vec3 position{0.f};
    Vec3 velocity{0.f};
    Vec3 desiredVelocity{0.f};
    Vec3 facing{0.f, 0.f, 1.f};
    bool stopped = false;
    bool wantsDestination = false; // replanned when the agent is placed on a new mesh
    Vec3 requested{0.f};
    bool hasPath = false;
    PathStatus status = PathStatus::Invalid;
    Vec3 destination{0.f}; // reachable end of the path
};

class NavAgentPool {
public:
    NavAgentPool(int capacityPerArea, Vec3 snapHalfExtents);
    ~NavAgentPool();

    // Detaches every agent from its crowd (before the meshes go), keeping the slots.
    void Unbind();
    // Makes a crowd for each built mesh and places the agents on them. meshes[i] may be null.
    void Bind(const std::vector<NavAreaMesh*>& meshes);
    // Drops the agents of areas at or past areaCount.
    void TrimAreas(int areaCount);

    AgentId Add(int area, Vec3 position, const AgentParams& params);
    bool Remove(AgentId id);
    void RemoveAll();
    AgentSlot* Find(AgentId id);
    const AgentSlot* Find(AgentId id) const;
    int Count() const { return count_; }

    bool SetDestination(AgentSlot& slot, Vec3 destination);
    void ResetPath(AgentSlot& slot);
    bool Warp(AgentSlot& slot, Vec3 position);
    float RemainingDistance(const AgentSlot& slot) const;
    Vec3 SteeringTarget(const AgentSlot& slot) const;

    void Update(float dt);

private:
    struct AreaCrowd {
        CrowdPtr crowd;
        NavAreaMesh* mesh = nullptr;
        std::vector<int> slotOf; // crowd index -> slot index
    };

    void Place(int slotIndex);
    void Detach(AgentSlot& slot);
    const dtCrowdAgent* CrowdAgent(const AgentSlot& slot) const;
    dtCrowdAgent* EditableCrowdAgent(const AgentSlot& slot);
    void PushParams(const AgentSlot& slot, dtCrowdAgent& agent) const;
    void ReadBack(AgentSlot& slot, const dtCrowdAgent& agent, float dt);

    int capacity_;
    Vec3 snap_;
    std::vector<AgentSlot> slots_;
    std::vector<int> free_;
    int count_ = 0;
    std::vector<AreaCrowd> crowds_; // by area index
    // The crowd keeps corridors one polygon short of this.
    std::array<dtPolyRef, 255> scratch_{};
};

} // namespace engine::nav
