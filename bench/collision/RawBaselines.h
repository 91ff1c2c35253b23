#pragma once
// The same workloads as our layers, written with raw Bullet and Recast/Detour calls.
#include <vector>

#include "BenchRoom.h"
#include "math/Types.h"

namespace bench {

struct PhysicsWorkload {
    std::vector<RoomBox> statics;   // 50 boxes
    std::vector<engine::Vec3> capsules; // 30 capsule start positions (radius 0.4, height 1.8)
    std::vector<RoomBox> triggers;  // 20 trigger boxes
    std::vector<engine::Vec3> rayFrom, rayDir; // 200 rays, 40 long
    std::vector<engine::Vec3> spheres; // 50 overlap centres, radius 2
    int steps = 500;
    // Capsule i at step s.
    engine::Vec3 CapsuleAt(int i, int s) const;
};

// Detour mesh data for one area of the input (the solo-mesh pipeline); free with dtFree.
unsigned char* BuildMeshData(const engine::NavBuildInput& in, float radius, float height, float climb, int& size);

// Microseconds per step; checksum gets hits + overlaps + trigger contacts.
double RawPhysicsStep(const PhysicsWorkload& w, long& checksum);
// Milliseconds for one area's mesh.
double RawNavBuild(const engine::NavBuildInput& input, float radius, float height, float climb);
// Microseconds per frame for agents re-pathing every 0.5 s for 60 s; checksum gets path requests.
double RawAgents(const engine::NavBuildInput& input, int agents, long& checksum);

} // namespace bench
