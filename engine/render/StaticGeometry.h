#pragma once
// A set of static mesh instances (a room's walls and floor) merged into one vertex buffer, with the
// world transform and colour baked into each vertex. Opaque instances become one index range per
// material; blended ones are kept as instances, since they must be sorted with the rest every frame.
// Faces of opaque boxes that meet back to back (tiles side by side) are left out: they cannot show.
// Round shapes (trees, rocks) are merged in each of their tessellations, so that each frame can draw
// every one at the detail its size on screen calls for.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "math/Types.h"
#include "render/DrawList.h"
#include "render/PrimitiveMeshBuilder.h"

namespace engine {

struct StaticVertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    Color color;
    float unlit = 0.0f; // 1 for emissive instances
};

struct StaticGeometry {
    // One opaque round shape: where it is and its indices in each detail (see MeshDetail). For one
    // detail, the indices of the round shapes of a range follow each other in order.
    struct Round {
        Vec3 centre{0.0f};
        float radius = 0.0f; // of the bounding sphere, world units
        std::array<uint32_t, kMeshDetailCount> firstIndex{};
        std::array<uint32_t, kMeshDetailCount> indexCount{};
    };
    struct Range {
        MaterialId material = MaterialId::Standard;
        // The shapes drawn alike at any detail (boxes, planes, quads).
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
        // Into `rounds`.
        uint32_t firstRound = 0;
        uint32_t roundCount = 0;
        float top = 0.0f; // the highest world y of its vertices
    };
    std::vector<StaticVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<Range> ranges; // ascending material, none empty
    std::vector<Round> rounds;
    std::vector<MeshInstance> blended;
};

StaticGeometry MergeStaticMeshes(std::span<const MeshInstance> instances);

// Whether an instance goes to the blended pass.
bool IsBlended(const MeshInstance& instance);

} // namespace engine
