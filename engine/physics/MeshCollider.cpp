/*
 * Holds a triangle mesh and describes it in two parts, so the triangles are copied only by
 * FillMesh.
 */
#include "physics/MeshCollider.h"

#include <utility>

namespace engine {

void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    // Signals new triangles, which DescribeShape leaves out.
    ++revision_;
}

void MeshCollider::DescribeShape(ColliderShape& shape) const {
    shape.type = ShapeType::TriangleMesh;
    shape.centre = centre;
}

void MeshCollider::FillMesh(ColliderShape& shape) const {
    shape.vertices = vertices_;
    shape.indices = indices_;
}

} // namespace engine
