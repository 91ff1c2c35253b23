#pragma once
// Owning pointers for the library's objects, which must be freed through its own functions.
#include <memory>

#include "math/Types.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

namespace engine::nav {

struct NavMeshDeleter {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct NavQueryDeleter {
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};
struct CrowdDeleter {
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;
using NavQueryPtr = std::unique_ptr<dtNavMeshQuery, NavQueryDeleter>;
using CrowdPtr = std::unique_ptr<dtCrowd, CrowdDeleter>;

// Polygons the build marks walkable carry this flag; the default query filter includes them.
inline constexpr unsigned short kWalkableFlag = 1;

inline const float* Ptr(const Vec3& v) { return &v.x; }

} // namespace engine::nav
