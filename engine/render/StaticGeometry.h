#pragma once
// A set of static mesh instances (a room's walls and floor) merged into one vertex buffer, with the
// world transform and colour baked into each vertex. Opaque instances become one index range per
// material; blended ones are kept as instances, since they must be sorted with the rest every frame.
// Faces of opaque boxes that meet back to back (tiles side by side) are left out: they cannot show.
#include <cstdint>
#include <span>
#include <vector>

#include "math/Types.h"
#include "render/DrawList.h"

namespace engine {

struct StaticVertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    Color color;
    float unlit = 0.0f; // 1 for emissive instances
};

struct StaticGeometry {
    struct Range {
        MaterialId material = MaterialId::Standard;
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
    };
    std::vector<StaticVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<Range> ranges; // ascending material, none empty
    std::vector<MeshInstance> blended;
};

StaticGeometry MergeStaticMeshes(std::span<const MeshInstance> instances);

// Whether an instance goes to the blended pass.
bool IsBlended(const MeshInstance& instance);

} // namespace engine
