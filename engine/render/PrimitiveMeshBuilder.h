#pragma once
// Triangle lists of the primitive shapes. Every triangle winds counter-clockwise when seen from the
// side its normal points to, with the usual right-handed cross product: cross(b - a, c - a) points out.
#include <cstdint>
#include <vector>

#include "math/Types.h"
#include "render/PrimitiveMesh.h"

namespace engine {

struct MeshVertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices; // three per triangle
};

// Builds the shape described in PrimitiveMesh.h. Done once per shape at start.
MeshData BuildPrimitiveMesh(PrimitiveMesh kind);
// The same, built on first use and kept for the life of the program.
const MeshData& SharedPrimitiveMesh(PrimitiveMesh kind);

} // namespace engine
