#pragma once
// Results of the navigation world's point queries.
#include "math/Types.h"

namespace engine {

struct NavHit {
    Vec3 position{0.f}; // on the mesh
    float distance = 0.f; // metres from the queried point
    int areaIndex = -1;
};

// A straight walk along the mesh. When nothing blocks it, position is the end exactly as given and
// normal is zero. When the start is not near any mesh of the mask the walk is blocked at once:
// position is the start, distance 0.
struct NavRaycastResult {
    bool blocked = true;
    Vec3 position{0.f};
    Vec3 normal{0.f}; // horizontal unit normal of the mesh edge that blocked the walk
    float distance = 0.f; // metres from the start (snapped onto the mesh) to position
    int areaIndex = -1;
};

} // namespace engine
