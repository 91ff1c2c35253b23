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

// Round shapes come in four tessellations: High for shapes seen large, Medium (about two fifths of
// the triangles) for those a hundred pixels or so across, such as the trees round a room, Low
// (about a sixth) for the many small ones a top-down view shows, and Tiny (about a twentieth) for
// the parts of a character: heads, limbs, eyes. Each is used while its outline strays from the true
// shape by a pixel or so. Boxes, planes and quads are the same in all of them.
enum class MeshDetail : uint8_t { High, Medium, Low, Tiny };
inline constexpr int kMeshDetailCount = 4;

// Whether a shape's tessellation depends on the detail (spheres, cylinders, capsules).
bool IsRoundPrimitive(PrimitiveMesh kind);

// The coarsest detail that looks the same as High for a round shape whose bounding sphere is
// `pixels` across on screen.
MeshDetail DetailForScreenSize(float pixels);

// Builds the shape described in PrimitiveMesh.h. Done once per shape at start.
MeshData BuildPrimitiveMesh(PrimitiveMesh kind, MeshDetail detail = MeshDetail::High);
// The same, built on first use and kept for the life of the program.
const MeshData& SharedPrimitiveMesh(PrimitiveMesh kind, MeshDetail detail = MeshDetail::High);
// Radius of the sphere round the origin that holds the shape, in its local units.
float PrimitiveBoundingRadius(PrimitiveMesh kind);

} // namespace engine
